#ifndef FRAMEWORK_TREE_REMOVAL_H_
#define FRAMEWORK_TREE_REMOVAL_H_

#include <string>

namespace tarvenix {

// Deletes `path` and, when it is a directory, everything below it, entries
// depth-first before their directory. A symbolic link, at `path` or below it,
// is removed itself and never followed, so nothing outside `path` is touched.
// A missing path is left alone; single deletions that fail are passed over.
// True when nothing is left at `path` afterwards.
bool DeleteRecursively(const std::string& path);

// True when something, a dangling symbolic link too, is at `path`.
bool PathExists(const std::string& path);

}  // namespace tarvenix

#endif  // FRAMEWORK_TREE_REMOVAL_H_
