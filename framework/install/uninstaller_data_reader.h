#ifndef FRAMEWORK_INSTALL_UNINSTALLER_DATA_READER_H_
#define FRAMEWORK_INSTALL_UNINSTALLER_DATA_READER_H_

#include <string>
#include <vector>

#include "archive/custom_data_record.h"
#include "archive/executable_file_record.h"
#include "archive/zip_reader.h"
#include "framework/base/registry_changes.h"
#include "framework/files/install_log.h"

namespace tarvenix {

// What the uninstaller archive carries about its installation (entries 4 to 8
// of uninstaller_archive.h).
struct UninstallerData {
  InstallLog log;
  std::string installer_path;  // from "jarlocation.log", without its line end
  std::vector<ExecutableFileRecord> executables;
  std::vector<CustomDataRecord> listeners;       // UNINSTALLER_LISTENER records
  std::vector<RegistryChange> registry_changes;  // none when the entry is absent
};

// Reads the entries from an open uninstaller archive. Errors name the archive
// and the entry; a missing entry is an error, except "registryChanges".
bool ReadUninstallerData(const ZipReader& archive, UninstallerData* out, std::string* err);

// The same from the archive file at `path`.
bool ReadUninstallerDataFile(const std::string& path, UninstallerData* out, std::string* err);

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_UNINSTALLER_DATA_READER_H_
