/*
 * Looks for two independent proofs that a directory belongs to an installation, first the
 * information file and then the log inside the uninstaller archive, and takes a proof that cannot
 * be read as absent.
 */
#include "panels/installation_record.h"

#include <optional>

#include "archive/zip_reader.h"
#include "framework/base/target_path.h"
#include "framework/files/install_log.h"
#include "framework/files/installation_information_file.h"
#include "framework/install/uninstaller_archive.h"

namespace tarvenix {
namespace {

// An installation log lists every installed file; this product's has some
// ten thousand lines.
constexpr size_t kMaxInstallLogSize = 64u << 20;

bool InformationNamesProduct(const std::string& dir, const std::string& app_name) {
  InstallationInformation info;
  bool exists = false;
  std::string err;
  if (!ReadInstallationInformationFile(dir, &info, &exists, &err) || !exists) return false;
  for (const auto& [name, value] : info.variables) {
    // The first APP_NAME decides, whatever follows it.
    if (name == "APP_NAME") return value == app_name;
  }
  return false;
}

bool UninstallerNamesDirectory(const std::string& dir) {
  std::string err;
  std::optional<ZipReader> jar = ZipReader::Open(dir + "/Uninstaller/uninstaller.jar", &err);
  if (!jar) return false;
  const ZipEntry* entry = jar->Find(kInstallLogEntry);
  std::string text;
  InstallLog log;
  if (entry == nullptr || !jar->ReadToString(*entry, kMaxInstallLogSize, &text, &err) ||
      !DecodeInstallLog(text, &log, &err) || log.install_path.empty()) {
    return false;
  }
  // Only the log's path is normalised here, so `dir` must come in that form already; "/opt/T/" in
  // the log then matches "/opt/T".
  return NormalizeInstallDir(log.install_path) == dir;
}

}  // namespace

bool HoldsInstallationRecord(const std::string& dir, const std::string& app_name) {
  // An empty name could match an empty APP_NAME, so it leaves the decision to the uninstaller.
  if (!app_name.empty() && InformationNamesProduct(dir, app_name)) return true;
  return UninstallerNamesDirectory(dir);
}

}  // namespace tarvenix
