#ifndef FRAMEWORK_UNPACK_UNINSTALL_DATA_H_
#define FRAMEWORK_UNPACK_UNINSTALL_DATA_H_

#include <mutex>
#include <string>
#include <vector>

#include "archive/executable_file_record.h"
#include "framework/base/registry_changes.h"

namespace tarvenix {

// What the uninstaller will need: every path the installation wrote or
// registered, in the order recorded, the UNINSTALL-stage executables and the
// changes made to the registry.
// Filled by the unpacker (its thread) and the finish page (UI thread).
class UninstallData {
 public:
  // Records `path`; only paths with `uninstall` true end up in the install log.
  // A path recorded twice is kept once, at its first place.
  void AddFile(const std::string& path, bool uninstall);
  void AddExecutable(const ExecutableFileRecord& executable);
  // A change of the registry for the uninstaller to take back.
  void AddRegistryChange(RegistryChange change);

  // The paths to remove at uninstallation, in recording order.
  std::vector<std::string> Files() const;
  std::vector<ExecutableFileRecord> Executables() const;
  // In the order made.
  std::vector<RegistryChange> RegistryChanges() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> files_;
  std::vector<ExecutableFileRecord> executables_;
  std::vector<RegistryChange> registry_changes_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_UNPACK_UNINSTALL_DATA_H_
