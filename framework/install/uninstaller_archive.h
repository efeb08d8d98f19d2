#ifndef FRAMEWORK_INSTALL_UNINSTALLER_ARCHIVE_H_
#define FRAMEWORK_INSTALL_UNINSTALLER_ARCHIVE_H_

#include <string>
#include <string_view>
#include <vector>

#include "archive/custom_data_record.h"
#include "archive/executable_file_record.h"
#include "archive/zip_reader.h"
#include "common/file_system.h"
#include "framework/base/registry_changes.h"
#include "framework/base/system_properties.h"
#include "framework/files/install_log.h"
#include "framework/unpack/install_data.h"
#include "framework/unpack/unpacker_environment.h"

namespace tarvenix {

// The uninstaller archive, written into the installation when the installer
// ends. Its entries, in this order:
//
//  1. the installer archive's entries under each of kUninstallerPrefixes, in
//     that order and within a prefix in the installer archive's order;
//     "uninstaller-META-INF/" is stored as "META-INF/" (its manifest starts
//     the uninstaller bootstrap); "com/izforge/izpack/event/" only when the
//     "customData" record lists uninstallation listeners; the
//     kWindowsUninstallerPrefixes only on Windows;
//  2. the chosen language's message file "langpacks/<lang>.xml" as
//     "langpack.xml";
//  3. every entry named by an UNINSTALLER_JAR record of "customData" whose
//     constraints match the system (a named entry missing from the installer
//     archive is skipped with a logged warning);
//  4. "install.log" (install_log.h);
//  5. "jarlocation.log": the installer archive's path and a line end;
//  6. "executables": an object stream of one java.util.ArrayList of the
//     UNINSTALL-stage ExecutableFile records (archive/executable_file_record.h);
//  7. "uninstallerListeners": an object stream of one java.util.ArrayList of
//     CustomData records (archive/custom_data_record.h), the UNINSTALLER_LISTENER
//     records of "customData" with their class names and OS constraints;
//  8. "registryChanges", only when the installation changed the registry:
//     what the uninstaller takes back (framework/base/registry_changes.h).
//
// A name that an earlier entry already took is not added again. Entries keep
// their compressed bytes when they are deflated in the installer archive.
inline constexpr std::string_view kUninstallerPrefixes[] = {"com/izforge/izpack/uninstaller/",
                                                            "uninstaller-META-INF/",
                                                            "com/izforge/izpack/api/",
                                                            "com/izforge/izpack/data/",
                                                            "com/izforge/izpack/core/",
                                                            "com/izforge/izpack/util/",
                                                            "com/izforge/izpack/logging/",
                                                            "com/izforge/izpack/gui/",
                                                            "com/izforge/izpack/img/",
                                                            "org/picocontainer/",
                                                            "org/apache/commons/io/",
                                                            "jline/",
                                                            "org/fusesource/"};
inline constexpr std::string_view kUninstallerListenerPrefix = "com/izforge/izpack/event/";
inline constexpr std::string_view kWindowsUninstallerPrefixes[] = {"com/izforge/izpack/core/os/",
                                                                   "com/coi/tools/os/"};

inline constexpr char kInstallLogEntry[] = "install.log";
inline constexpr char kJarLocationEntry[] = "jarlocation.log";
inline constexpr char kExecutablesEntry[] = "executables";
inline constexpr char kUninstallerListenersEntry[] = "uninstallerListeners";
inline constexpr char kRegistryChangesEntry[] = "registryChanges";

struct UninstallerArchiveInput {
  const ZipReader* installer = nullptr;  // the running installer archive
  const Resources* resources = nullptr;  // over `installer`
  std::string installer_path;            // for "jarlocation.log"
  std::string language = "eng";          // three letters
  std::vector<CustomDataRecord> custom_data;
  InstallLog log;
  std::vector<ExecutableFileRecord> executables;  // UNINSTALL stage
  std::vector<RegistryChange> registry_changes;
  SystemProperties properties;
  LogSink log_sink;  // empty: standard error
};

// Writes the archive to `output_path` through a temporary file beside it that
// is renamed into place, so the path holds either the complete archive or
// what it held before. The directory is made when missing. Every write goes
// through `fs`.
bool WriteUninstallerArchive(const UninstallerArchiveInput& input, const std::string& output_path,
                             std::string* err, FileSystem& fs = RealFileSystem());

// uninstallerPath + "/" + uninstallerName of the information record, variables
// replaced ("$INSTALL_PATH/Uninstaller/uninstaller.jar").
std::string UninstallerArchivePath(const InstallData& data);

// The input for this installer run: its archive, "customData", the recorded
// paths and UNINSTALL executables, INSTALL_PATH as the log's first line.
bool MakeUninstallerArchiveInput(const InstallData& data, UninstallerArchiveInput* input,
                                 std::string* err);

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_UNINSTALLER_ARCHIVE_H_
