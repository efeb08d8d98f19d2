#include "framework/unpack/uninstall_data.h"

#include <algorithm>

namespace tarvenix {

void UninstallData::AddFile(const std::string& path, bool uninstall) {
  if (!uninstall) return;
  std::lock_guard lock(mutex_);
  // Reinstalling a pack file over a directory record of the same path must not
  // make the uninstaller try it twice.
  if (std::find(files_.begin(), files_.end(), path) == files_.end()) files_.push_back(path);
}

void UninstallData::AddExecutable(const ExecutableFileRecord& executable) {
  std::lock_guard lock(mutex_);
  executables_.push_back(executable);
}

void UninstallData::AddRegistryChange(RegistryChange change) {
  std::lock_guard lock(mutex_);
  registry_changes_.push_back(std::move(change));
}

std::vector<RegistryChange> UninstallData::RegistryChanges() const {
  std::lock_guard lock(mutex_);
  return registry_changes_;
}

std::vector<std::string> UninstallData::Files() const {
  std::lock_guard lock(mutex_);
  return files_;
}

std::vector<ExecutableFileRecord> UninstallData::Executables() const {
  std::lock_guard lock(mutex_);
  return executables_;
}

}  // namespace tarvenix
