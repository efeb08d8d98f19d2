/*
 * Deletes a file or a directory tree: DeleteRecursively opens the top directory, EmptyDirectory
 * clears it level by level through descriptors, and the emptied directory is then removed by name.
 * Results of single deletions are not checked; a last look at the path decides the outcome.
 */
#include "framework/tree_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "common/scoped_fd.h"

namespace tarvenix {
namespace {

// Empties the directory open as `dir_fd`. Each directory below is opened
// relative to its parent with O_NOFOLLOW, so a link swapped in meanwhile is
// not entered either.
void EmptyDirectory(int dir_fd) {
  // closedir closes the descriptor given to fdopendir, while dir_fd is still needed for the
  // deletions below, so the listing works on a duplicate.
  int list_fd = ::dup(dir_fd);
  if (list_fd < 0) return;
  DIR* dir = ::fdopendir(list_fd);
  if (dir == nullptr) {
    ::close(list_fd);
    return;
  }
  // The names are collected before the first deletion, because removing entries during readdir
  // leaves it unspecified what the listing still returns.
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    struct stat st;
    if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      ScopedFd sub(::openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (sub.valid()) EmptyDirectory(sub.get());
      ::unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR);
    } else {
      ::unlinkat(dir_fd, name.c_str(), 0);
    }
  }
}

}  // namespace

bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool DeleteRecursively(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return true;
  if (S_ISDIR(st.st_mode)) {
    ScopedFd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.valid()) EmptyDirectory(dir.get());
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
  return !PathExists(path);
}

}  // namespace tarvenix
