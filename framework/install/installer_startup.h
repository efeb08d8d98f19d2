#ifndef FRAMEWORK_INSTALL_INSTALLER_STARTUP_H_
#define FRAMEWORK_INSTALL_INSTALLER_STARTUP_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/custom_data_record.h"
#include "archive/dynamic_variable_record.h"
#include "archive/resources.h"
#include "archive/zip_reader.h"
#include "framework/base/logger.h"
#include "framework/unpack/install_data.h"

namespace tarvenix {

// The installer's only language; its resources are looked up with it.
inline constexpr const char* kInstallerLanguage = "eng";

// The running installer archive and its resources (locale "eng"), open for
// the whole run. Immovable, so that InstallData::resources may point into it.
class InstallerArchive {
 public:
  static std::unique_ptr<InstallerArchive> Open(const std::string& path, std::string* err);
  InstallerArchive(const InstallerArchive&) = delete;
  InstallerArchive& operator=(const InstallerArchive&) = delete;

  const ZipReader& zip() const { return zip_; }
  const Resources& resources() const { return resources_; }

 private:
  explicit InstallerArchive(ZipReader zip);
  ZipReader zip_;
  Resources resources_;
};

// What start-up asks of the host, replaceable in tests.
struct StartupEnvironment {
  // The preferred base of the default installation path, used when writable.
  std::string system_base = "/usr/local/";
  // Whether the directory may be written by this user; empty: access(W_OK).
  std::function<bool(const std::string& dir)> writable;
  // This host's name; empty: gethostname().
  std::function<std::string()> host_name;
  // An address of `host`, "" when it has none; empty: the first IPv4 (else
  // IPv6) address the resolver gives.
  std::function<std::string(const std::string& host)> ip_address;
};

// Reads the start-up records into *data, in this order:
//  1. "info": the variables APP_NAME, APP_URL (only when set), APP_VER, and
//     the default installation path: `system_base` when writable, else
//     user.home + "/", followed by installationSubPath with variables
//     replaced; DEFAULT_INSTALL_PATH is set to it, and INSTALL_PATH to the
//     runtime property INSTALL_PATH when that is given;
//  2. "panelsOrder";
//  3. "packs.info": only that it is there; its packs are read when they are
//     needed (framework/pack_catalogue.h);
//  4. the standard variables APPLICATIONS_DEFAULT_ROOT (the base above,
//     without its trailing "/"), JAVA_HOME, CLASS_PATH (the archive, which
//     the runtime runs with -jar), USER_HOME, USER_NAME, IP_ADDRESS,
//     HOST_NAME, FILE_SEPARATOR;
//  5. "vars", each entry an installer variable, overriding the above.
// A record that cannot be read stops start-up: "Failed to read resource:
// <name> (<why>)".
// REQUIRES: data->properties, data->archive_path and data->java_home set.
bool LoadInstallData(const Resources& resources, const StartupEnvironment& env, Logger& logger,
                     InstallData* data, std::string* err);

// The message table: "langpacks/<language>.xml" with "CustomLangPack.xml"
// (found as "CustomLangPack.xml_<language>") laid over it. A missing override
// is only logged at fine level, "No custom langpack for <language> available";
// a missing or unreadable base table, or an override that is present but
// unreadable, fails.
bool LoadMessages(const Resources& resources, const std::string& language, Logger& logger,
                  MessageTable* out, std::string* err);

// Records read by the parts that use them. A missing record means none;
// one that is present but cannot be decoded fails as above.
bool LoadCustomData(const Resources& resources, std::vector<CustomDataRecord>* out,
                    std::string* err);
bool LoadDynamicVariables(const Resources& resources, std::vector<DynamicVariableRecord>* out,
                          std::string* err);
// The languages of "langpacks.info"; just "eng" when the record is missing.
bool LoadLanguages(const Resources& resources, std::vector<std::string>* out, std::string* err);

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_INSTALLER_STARTUP_H_
