#include "common/tree_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/scoped_fd.h"

namespace tarvenix {
namespace {

// Works through descriptors relative to the parent and never follows a link,
// so that a link swapped in while the tree is removed cannot lead outside it.
void RemoveEntryAt(int parent_fd, const std::string& name, std::string_view kept_name) {
  struct stat st;
  if (::fstatat(parent_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    ScopedFd sub(
        ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (sub.valid()) EmptyDirectoryAt(sub.get(), kept_name);
    (void)::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR);
  } else {
    (void)::unlinkat(parent_fd, name.c_str(), 0);
  }
}

}  // namespace

std::optional<std::vector<std::string>> DirectoryNamesAt(int dir_fd) {
  int fd = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return std::nullopt;
  }
  // The duplicate shares its offset with `dir_fd`: an earlier listing may have
  // left it at the end.
  ::rewinddir(dir);
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  return names;
}

void EmptyDirectoryAt(int dir_fd, std::string_view kept_name) {
  std::optional<std::vector<std::string>> names = DirectoryNamesAt(dir_fd);
  if (!names) return;
  for (const std::string& name : *names) {
    if (kept_name.empty() || name != kept_name) RemoveEntryAt(dir_fd, name, kept_name);
  }
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool DeleteRecursively(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return true;
  if (S_ISDIR(st.st_mode)) {
    ScopedFd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.valid()) EmptyDirectoryAt(dir.get());
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
  return !PathExists(path);
}

}  // namespace tarvenix
