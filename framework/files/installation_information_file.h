#ifndef FRAMEWORK_FILES_INSTALLATION_INFORMATION_FILE_H_
#define FRAMEWORK_FILES_INSTALLATION_INFORMATION_FILE_H_

#include <string>
#include <vector>

#include "archive/installation_information.h"
#include "archive/pack_record.h"
#include "common/file_system.h"
#include "framework/base/variables.h"

namespace tarvenix {

// "<install_dir>/.installationinformation" (format in
// archive/installation_information.h).

// Writes the file: `packs` (this installation's), then the packs of an
// earlier file at that place, duplicates kept, then every variable as it is
// now. The directory is made when missing. The file is replaced atomically,
// so a failed write leaves an earlier one as it was.
// Errors: "Failed to create directory: <dir>", "Failed to create file:
// <path>", and for an earlier file that exists but cannot be read or decoded
// "Failed to read previous installation information". The file is written
// through `fs`.
bool WriteInstallationInformationFile(const std::string& install_dir,
                                      const std::vector<PackRecord>& packs,
                                      const Variables& variables, std::string* err,
                                      FileSystem& fs = RealFileSystem());

// Reads the file of `install_dir`. *exists tells a missing file (false, no
// error) from one that failed to read.
bool ReadInstallationInformationFile(const std::string& install_dir, InstallationInformation* out,
                                     bool* exists, std::string* err);

std::string InstallationInformationPath(const std::string& install_dir);

}  // namespace tarvenix

#endif  // FRAMEWORK_FILES_INSTALLATION_INFORMATION_FILE_H_
