#ifndef COMMON_TREE_REMOVAL_H_
#define COMMON_TREE_REMOVAL_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"

namespace tarvenix {

// Deletes `path` and, when it is a directory, everything below it, entries
// depth-first before their directory. A symbolic link, at `path` or below it,
// is removed itself and never followed, so nothing outside `path` is touched.
// A missing path is left alone; single deletions that fail are passed over.
// True when nothing is left at `path` afterwards. Every call goes through `fs`.
bool DeleteRecursively(const std::string& path, FileSystem& fs = RealFileSystem());

// Deletes the entries of the directory open as `dir_fd` as DeleteRecursively
// does, leaving the directory itself. Entries named `kept_name` (when not
// empty), at any depth, stay, and so do the directories that hold them.
// `dir_fd` stays open.
void EmptyDirectoryAt(int dir_fd, std::string_view kept_name = {},
                      FileSystem& fs = RealFileSystem());

// The names in the directory open as `dir_fd` ("." and ".." left out), in
// listing order, read from its start; nullopt when it cannot be read.
// `dir_fd` stays open.
std::optional<std::vector<std::string>> DirectoryNamesAt(int dir_fd);

// True when something, a dangling symbolic link too, is at `path`.
bool PathExists(const std::string& path);

}  // namespace tarvenix

#endif  // COMMON_TREE_REMOVAL_H_
