#include "framework/install/installation_rollback.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/atomic_file.h"
#include "common/file_util.h"
#include "common/scoped_fd.h"
#include "common/tree_removal.h"

namespace tarvenix {
namespace {

// A watched file larger than this is no file the installer replaces (menu
// entries and markers are a few hundred bytes); it is left as it is found.
constexpr off_t kMaxWatchedSize = 1 << 20;

std::string ParentDir(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

// The directories above `path` that do not exist, deepest first.
std::vector<std::string> MissingParents(const std::string& path) {
  std::vector<std::string> missing;
  for (std::string dir = ParentDir(path); dir != "/" && !PathExists(dir); dir = ParentDir(dir)) {
    missing.push_back(dir);
  }
  return missing;
}

// Every entry below the directory open as `dir_fd`, as paths relative to the
// directory `prefix` names ("" for the top).
void ListTreeAt(int dir_fd, const std::string& prefix, std::set<std::string>* out) {
  std::optional<std::vector<std::string>> names = DirectoryNamesAt(dir_fd);
  if (!names) return;
  for (const std::string& name : *names) {
    const std::string relative = prefix.empty() ? name : prefix + "/" + name;
    out->insert(relative);
    struct stat st;
    if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
      continue;
    }
    ScopedFd sub(::openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (sub.valid()) ListTreeAt(sub.get(), relative, out);
  }
}

void RemoveDirs(const std::vector<std::string>& dirs) {
  // Only empty ones go: something another program put there meanwhile stays.
  for (const std::string& dir : dirs) (void)::rmdir(dir.c_str());
}

}  // namespace

void InstallationRollback::Begin(const std::string& install_dir) {
  if (begun_) return;
  begun_ = true;
  install_dir_ = install_dir;
  struct stat st;
  install_dir_existed_ = ::lstat(install_dir_.c_str(), &st) == 0;
  if (!install_dir_existed_) {
    missing_parents_ = MissingParents(install_dir_);
  } else if (S_ISDIR(st.st_mode)) {
    ScopedFd dir(::open(install_dir_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.valid()) ListTreeAt(dir.get(), "", &existing_);
  }
  for (const std::string& path : watch_requests_) Note(path);
  watch_requests_.clear();
}

void InstallationRollback::Watch(const std::string& path) {
  if (begun_) {
    Note(path);
  } else {
    watch_requests_.push_back(path);
  }
}

void InstallationRollback::Note(const std::string& path) {
  if (path.empty() || path[0] != '/' || watched_.count(path)) return;
  WatchedFile file;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    file.missing_dirs = MissingParents(path);
    watched_.emplace(path, std::move(file));
    return;
  }
  // Only a plain file of a sensible size can be put back; anything else
  // there is none of the run's business.
  if (!S_ISREG(st.st_mode) || st.st_size > kMaxWatchedSize) return;
  std::string bytes, err;
  if (!ReadFileToString(path, &bytes, &err)) return;
  file.bytes = std::move(bytes);
  watched_.emplace(path, std::move(file));
}

bool InstallationRollback::RollBack(std::vector<std::string>* left) {
  if (!pending() || rolled_back_) return true;
  rolled_back_ = true;
  std::vector<std::string> not_restored;
  TakeBackInstallDir(&not_restored);
  for (const auto& [path, file] : watched_) RestoreWatched(path, file, &not_restored);
  const bool all = not_restored.empty();
  if (left != nullptr) left->insert(left->end(), not_restored.begin(), not_restored.end());
  return all;
}

void InstallationRollback::TakeBackInstallDir(std::vector<std::string>* left) {
  if (!install_dir_existed_) {
    if (!DeleteRecursively(install_dir_)) left->push_back(install_dir_);
    RemoveDirs(missing_parents_);
    return;
  }
  ScopedFd dir(::open(install_dir_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir.valid()) RemoveNewEntriesAt(dir.get(), "", left);
}

void InstallationRollback::RemoveNewEntriesAt(int dir_fd, const std::string& prefix,
                                              std::vector<std::string>* left) {
  std::optional<std::vector<std::string>> names = DirectoryNamesAt(dir_fd);
  if (!names) return;
  for (const std::string& name : *names) {
    const std::string relative = prefix.empty() ? name : prefix + "/" + name;
    struct stat st;
    if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool is_dir = S_ISDIR(st.st_mode);
    if (existing_.count(relative)) {
      if (!is_dir) continue;
      ScopedFd sub(::openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (sub.valid()) RemoveNewEntriesAt(sub.get(), relative, left);
      continue;
    }
    if (is_dir) {
      ScopedFd sub(::openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (sub.valid()) EmptyDirectoryAt(sub.get());
    }
    if (::unlinkat(dir_fd, name.c_str(), is_dir ? AT_REMOVEDIR : 0) != 0) {
      left->push_back(install_dir_ + "/" + relative);
    }
  }
}

void InstallationRollback::RestoreWatched(const std::string& path, const WatchedFile& file,
                                          std::vector<std::string>* left) {
  std::string err;
  if (file.bytes) {
    std::string now;
    if (ReadFileToString(path, &now, &err) && now == *file.bytes) return;
    // The system's own calls, not the run's file system: taking back must
    // not depend on what made the run fail.
    if (!ReplaceFile(RealFileSystem(), path, *file.bytes, &err)) left->push_back(path);
    return;
  }
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(path.c_str()) != 0) {
    left->push_back(path);
  }
  RemoveDirs(file.missing_dirs);
}

}  // namespace tarvenix
