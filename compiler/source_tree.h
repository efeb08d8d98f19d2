#ifndef COMPILER_SOURCE_TREE_H_
#define COMPILER_SOURCE_TREE_H_

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarvenix {

// One file or directory found below a source root.
struct SourceEntry {
  std::string relative;  // "/"-separated path below the root, never empty
  std::string path;      // root + "/" + relative
  bool is_directory = false;
  uint64_t size = 0;     // 0 for directories
  int64_t mtime_ms = 0;  // modification time, milliseconds since 1970-01-01 UTC
  dev_t device = 0;
  ino_t inode = 0;
};

// Fills *entry from stat(2) of `path` (following a symbolic link).
bool StatSource(const std::string& path, SourceEntry* entry, std::string* err);

// Lists everything below the directory `root` (the root itself excluded) in a
// fixed order: the names of each directory sorted bytewise, a directory
// followed at once by its own contents. The order depends only on the names,
// never on the file system's enumeration order.
//
// Only regular files and directories are accepted: a symbolic link, device,
// socket or pipe is an error naming it, since an installer can carry none of
// them and following a link could loop.
bool ListSourceTree(const std::string& root, std::vector<SourceEntry>* out, std::string* err);

}  // namespace tarvenix

#endif  // COMPILER_SOURCE_TREE_H_
