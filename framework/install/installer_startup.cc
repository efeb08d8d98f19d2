/*
 * Turns an installer archive into the state a run starts from: its variables, panels, messages and
 * a few optional lists. InstallerArchive::Open comes first, and the archive must outlive whatever
 * points into its resources. LoadInstallData then fills one InstallData whose properties, archive
 * path and Java home the caller has already set. Records pass through a shared fetch-and-decode
 * helper, so a failure comes back as false plus one line naming the record. LoadMessages and the
 * loaders of optional records need the archive's resources but nothing that LoadInstallData
 * produces.
 */
#include "framework/install/installer_startup.h"

#include <arpa/inet.h>
#include <limits.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include "archive/info_record.h"
#include "archive/langpacks_record.h"
#include "archive/panel_record.h"
#include "archive/vars_record.h"

namespace tarvenix {
namespace {

// The alias is transparent to deduction, so T follows from the decoder passed in and the compiler
// rejects an out argument of another type.
template <typename T>
using Decoder = bool (*)(std::string_view, T*, std::string*);

std::string FailedToRead(const std::string& name, const std::string& why) {
  return Resources::FailedToReadMessage(name) + " (" + why + ")";
}

template <typename T>
bool ReadRecord(const Resources& resources, std::string_view name, Decoder<T> decode, T* out,
                std::string* err) {
  std::string bytes, why;
  // The decoder runs only once the bytes are there, and both steps write to the same why, so the
  // message carries the reason of the step that failed.
  if (!resources.GetBytes(std::string(name), &bytes, &why) || !decode(bytes, out, &why)) {
    *err = FailedToRead(std::string(name), why);
    return false;
  }
  return true;
}

// As ReadRecord, but a record that is not there at all is not an error.
template <typename T>
bool ReadOptionalRecord(const Resources& resources, std::string_view name, Decoder<T> decode,
                        T* out, bool* present, std::string* err) {
  std::string why;
  *present = resources.Find(std::string(name), &why) != nullptr;
  // The reason Find gave is dropped: absence returns true with *out and *err as they were, which
  // is why the callers clear *out beforehand.
  if (!*present) return true;
  return ReadRecord(resources, name, decode, out, err);
}

std::string LocalHostName() {
  char buf[HOST_NAME_MAX + 1] = {};
  // One byte less than the buffer is offered, so a name cut short still ends in one of the zeros
  // set above.
  if (::gethostname(buf, sizeof buf - 1) != 0) return "";
  return buf;
}

std::string ResolveAddress(const std::string& host) {
  if (host.empty()) return "";
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  // Naming one socket type keeps the resolver from listing the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return "";
  std::string v4, v6;
  for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
    char text[INET6_ADDRSTRLEN] = {};
    if (a->ai_family == AF_INET && v4.empty()) {
      auto* in = reinterpret_cast<sockaddr_in*>(a->ai_addr);
      if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) v4 = text;
    } else if (a->ai_family == AF_INET6 && v6.empty()) {
      auto* in6 = reinterpret_cast<sockaddr_in6*>(a->ai_addr);
      if (::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text)) v6 = text;
    }
  }
  ::freeaddrinfo(list);
  return v4.empty() ? v6 : v4;
}

}  // namespace

InstallerArchive::InstallerArchive(ZipReader zip)
    : zip_(std::move(zip)), resources_(zip_, ResourceLocale{kInstallerLanguage, ""}) {}

std::unique_ptr<InstallerArchive> InstallerArchive::Open(const std::string& path,
                                                         std::string* err) {
  std::optional<ZipReader> zip = ZipReader::Open(path, err);
  if (!zip) return nullptr;
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<InstallerArchive>(new InstallerArchive(std::move(*zip)));
}

bool LoadInstallData(const Resources& resources, const StartupEnvironment& env, Logger& logger,
                     InstallData* data, std::string* err) {
  Variables& vars = data->variables;
  const SystemProperties& props = data->properties;

  if (!ReadRecord(resources, kInfoResourceName, &DecodeInfo, &data->info, err)) return false;
  const InfoRecord& info = data->info;
  if (info.app_name) vars.Set("APP_NAME", *info.app_name);
  if (info.app_url) vars.Set("APP_URL", *info.app_url);
  if (info.app_version) vars.Set("APP_VER", *info.app_version);
  if (info.uninstaller_condition) vars.Set("UNINSTALLER_CONDITION", *info.uninstaller_condition);

  auto writable = env.writable ? env.writable : [](const std::string& dir) {
    return ::access(dir.c_str(), W_OK) == 0;
  };
  // The home directory is taken without asking whether it is writable. Its slash is added here
  // because the sub-path is appended directly.
  std::string base = writable(env.system_base) ? env.system_base : props.user_home() + "/";
  // Variables are replaced with what is set so far, so the sub-path can use APP_NAME, but not the
  // USER_NAME or "vars" entries this function sets further down. Base /usr/local/ and sub-path a/b
  // give /usr/local/a/b.
  std::string default_path = base + vars.Replace(info.installation_sub_path.value_or(""));
  vars.Set("DEFAULT_INSTALL_PATH", default_path);
  if (std::optional<std::string> given = props.Get("INSTALL_PATH")) {
    vars.Set("INSTALL_PATH", *given);
  }
  logger.Fine("Default installation path: " + default_path);

  if (!ReadRecord(resources, kPanelsOrderResourceName, &DecodePanels, &data->panels, err)) {
    return false;
  }

  // Only whether the catalogue is there: its file lists are decoded when the
  // unpacker needs them (ReadPendingPackCatalogue).
  std::string why;
  if (resources.Find(std::string(kPackCatalogueResourceName), &why) == nullptr) {
    *err = FailedToRead(std::string(kPackCatalogueResourceName), why);
    return false;
  }
  // Both lists start empty and the flag marks them as unread, which leaves the reading to
  // ReadPendingPackCatalogue.
  data->available_packs.clear();
  data->selected_packs.clear();
  data->pack_catalogue_pending = true;

  // The size test keeps a base of "/" whole, where cutting the slash would leave an empty root;
  // "/home/u/" becomes "/home/u".
  std::string root = base.size() > 1 && base.back() == '/' ? base.substr(0, base.size() - 1) : base;
  vars.Set("APPLICATIONS_DEFAULT_ROOT", root);
  vars.Set("JAVA_HOME", data->java_home);
  vars.Set("CLASS_PATH", data->archive_path);
  vars.Set("USER_HOME", props.user_home());
  vars.Set("USER_NAME", props.GetOr("user.name", ""));
  std::string host = env.host_name ? env.host_name() : LocalHostName();
  // The address is looked up for the name just found; with the built-in lookup an empty name gives
  // an empty IP_ADDRESS, which is logged but does not stop start-up.
  std::string address = env.ip_address ? env.ip_address(host) : ResolveAddress(host);
  if (address.empty()) logger.Fine("No address found for host '" + host + "'");
  vars.Set("IP_ADDRESS", address);
  vars.Set("HOST_NAME", host);
  vars.Set("FILE_SEPARATOR", props.file_separator());

  VarsRecord stored;
  if (!ReadRecord(resources, kVarsResourceName, &DecodeVars, &stored, err)) return false;
  // Values derived earlier are not computed again: a stored APP_VER changes that variable but not
  // a default path already built from it.
  for (auto& [name, value] : stored.entries) vars.Set(name, value);
  return true;
}

bool LoadMessages(const Resources& resources, const std::string& language, Logger& logger,
                  MessageTable* out, std::string* err) {
  std::string base_name = "langpacks/" + language + ".xml";
  std::string bytes, why;
  // Filled locally and moved to *out at the end, so a failure in either table leaves the caller's
  // table as it was.
  MessageTable table;
  if (!resources.GetBytes(base_name, &bytes, &why) ||
      !ParseMessageTable(bytes, base_name, &table, &why)) {
    *err = FailedToRead(base_name, why);
    return false;
  }
  const std::string kOverride = "CustomLangPack.xml";
  if (resources.Find(kOverride, &why) == nullptr) {
    logger.Fine("No custom langpack for " + language + " available");
  } else {
    MessageTable custom;
    if (!resources.GetBytes(kOverride, &bytes, &why) ||
        !ParseMessageTable(bytes, kOverride, &custom, &why)) {
      *err = FailedToRead(kOverride, why);
      return false;
    }
    table.Overlay(custom);
  }
  *out = std::move(table);
  return true;
}

bool LoadCustomData(const Resources& resources, std::vector<CustomDataRecord>* out,
                    std::string* err) {
  // A missing record leaves *out alone, so without this a reused vector would keep its old
  // entries.
  out->clear();
  bool present = false;
  return ReadOptionalRecord(resources, kCustomDataResourceName, &DecodeCustomData, out, &present,
                            err);
}

bool LoadDynamicVariables(const Resources& resources, std::vector<DynamicVariableRecord>* out,
                          std::string* err) {
  out->clear();
  bool present = false;
  return ReadOptionalRecord(resources, kDynamicVariablesResourceName, &DecodeDynamicVariables, out,
                            &present, err);
}

bool LoadLanguages(const Resources& resources, std::vector<std::string>* out, std::string* err) {
  out->clear();
  bool present = false;
  if (!ReadOptionalRecord(resources, kLangpacksResourceName, &DecodeLangpacks, out, &present,
                          err)) {
    return false;
  }
  // Presence decides, not emptiness: a record that is there keeps whatever was decoded, even an
  // empty list.
  if (!present) *out = {kInstallerLanguage};
  return true;
}

}  // namespace tarvenix
