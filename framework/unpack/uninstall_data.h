#ifndef FRAMEWORK_UNPACK_UNINSTALL_DATA_H_
#define FRAMEWORK_UNPACK_UNINSTALL_DATA_H_

#include <mutex>
#include <string>
#include <vector>

#include "archive/executable_file_record.h"

namespace tarvenix {

// What the uninstaller will need: every path the installation wrote or
// registered, in the order recorded, and the UNINSTALL-stage executables.
// Filled by the unpacker (its thread) and the finish page (UI thread).
class UninstallData {
 public:
  // Records `path`; only paths with `uninstall` true end up in the install log.
  // A path recorded twice is kept once, at its first place.
  void AddFile(const std::string& path, bool uninstall);
  void AddExecutable(const ExecutableFileRecord& executable);

  // The paths to remove at uninstallation, in recording order.
  std::vector<std::string> Files() const;
  std::vector<ExecutableFileRecord> Executables() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> files_;
  std::vector<ExecutableFileRecord> executables_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_UNPACK_UNINSTALL_DATA_H_
