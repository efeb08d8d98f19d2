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
void RemoveEntryAt(int parent_fd, const std::string& name, std::string_view kept_name,
                   FileSystem& fs) {
  struct stat st;
  if (fs.LstatAt(parent_fd, name, &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    ScopedFd sub(fs.OpenAt(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0));
    if (sub.valid()) EmptyDirectoryAt(sub.get(), kept_name, fs);
    (void)fs.UnlinkAt(parent_fd, name, AT_REMOVEDIR);
  } else {
    (void)fs.UnlinkAt(parent_fd, name, 0);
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

void EmptyDirectoryAt(int dir_fd, std::string_view kept_name, FileSystem& fs) {
  std::optional<std::vector<std::string>> names = fs.ReadDirAt(dir_fd);
  if (!names) return;
  for (const std::string& name : *names) {
    if (kept_name.empty() || name != kept_name) RemoveEntryAt(dir_fd, name, kept_name, fs);
  }
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool DeleteRecursively(const std::string& path, FileSystem& fs) {
  struct stat st;
  if (fs.Lstat(path, &st) != 0) return true;
  if (S_ISDIR(st.st_mode)) {
    ScopedFd dir(fs.Open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0));
    if (dir.valid()) EmptyDirectoryAt(dir.get(), {}, fs);
    (void)fs.UnlinkAt(AT_FDCWD, path, AT_REMOVEDIR);
  } else {
    (void)fs.Unlink(path);
  }
  return !PathExists(path);
}

}  // namespace tarvenix
