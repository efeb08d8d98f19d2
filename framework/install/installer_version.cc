/*
 * Reads the information record out of an installer file and formats it for -version, with fixed
 * text in place of a product name or version the record lacks.
 */
#include "framework/install/installer_version.h"

#include <memory>

#include "archive/info_record.h"
#include "framework/install/installer_startup.h"

namespace tarvenix {

bool VersionLines(const std::string& archive_path, std::string* out, std::string* err) {
  std::unique_ptr<InstallerArchive> archive = InstallerArchive::Open(archive_path, err);
  if (!archive) return false;
  const std::string name(kInfoResourceName);
  std::string bytes, why;
  InfoRecord info;
  // Both steps explain themselves in `why`, so one message serves an unreadable and an undecodable
  // record; `out` stays untouched.
  if (!archive->resources().GetBytes(name, &bytes, &why) || !DecodeInfo(bytes, &info, &why)) {
    *err = archive_path + ": " + Resources::FailedToReadMessage(name) + " (" + why + ")";
    return false;
  }
  *out = info.app_name.value_or("(unnamed product)") + " " +
         info.app_version.value_or("(no version)") + "\n" + "installer engine " +
         kInstallerEngineVersion + "\n";
  return true;
}

}  // namespace tarvenix
