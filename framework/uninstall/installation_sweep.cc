/*
 * Clears what an uninstallation left in the installation directory, guided by the install log.
 * LexicalComponents splits paths into components, AccountedTopLevelNames reduces the logged paths
 * to the names directly below the root, and SweepInstallationDirectory deletes the entries with
 * those names and returns the others.
 */
#include "framework/uninstall/installation_sweep.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "common/scoped_fd.h"
#include "common/tree_removal.h"

namespace tarvenix {

std::optional<std::vector<std::string>> LexicalComponents(const std::string& path) {
  if (path.empty() || path[0] != '/') return std::nullopt;
  std::vector<std::string> parts;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      // "/a/./b/../c" gives {"a", "c"}; a ".." with nothing before it is dropped, as at the root
      // of a file system.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  return parts;
}

std::string JoinComponents(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::set<std::string> AccountedTopLevelNames(const InstallLog& log) {
  std::set<std::string> names;
  std::optional<std::vector<std::string>> root = LexicalComponents(log.install_path);
  if (!root) return names;
  for (const std::string& path : log.files) {
    std::optional<std::vector<std::string>> parts = LexicalComponents(path);
    // With the root "/opt/app", "/opt/app/lib/x.jar" yields "lib", while "/opt/app2/x" and
    // "/opt/app" itself yield nothing. The size test must come first: it keeps std::equal and the
    // index below within parts.
    if (parts && parts->size() > root->size() &&
        std::equal(root->begin(), root->end(), parts->begin())) {
      names.insert((*parts)[root->size()]);
    }
  }
  return names;
}

std::vector<std::string> SweepInstallationDirectory(const InstallLog& log) {
  std::vector<std::string> kept;
  std::optional<std::vector<std::string>> root_parts = LexicalComponents(log.install_path);
  // An empty component list stands for "/", which must not be swept.
  if (!root_parts || root_parts->empty()) return kept;
  const std::string root = JoinComponents(*root_parts);
  ScopedFd root_fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root_fd.valid()) return kept;
  std::optional<std::vector<std::string>> names = DirectoryNamesAt(root_fd.get());
  if (!names) return kept;
  const std::set<std::string> accounted = AccountedTopLevelNames(log);
  // Sorting makes the order of the returned paths independent of the directory's own order.
  std::sort(names->begin(), names->end());
  for (const std::string& name : *names) {
    const std::string path = root + "/" + name;
    if (!accounted.contains(name)) {
      kept.push_back(path);
      continue;
    }
    // The entry is reached again by its name under the directory opened
    // above, so a link swapped in for it is removed, never followed.
    struct stat st;
    if (::fstatat(root_fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      ScopedFd sub(
          ::openat(root_fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (sub.valid()) EmptyDirectoryAt(sub.get());
      (void)::unlinkat(root_fd.get(), name.c_str(), AT_REMOVEDIR);
    } else {
      (void)::unlinkat(root_fd.get(), name.c_str(), 0);
    }
  }
  // rmdir fails on a directory that still has entries, so an accounted entry that could not be
  // deleted also keeps the root.
  if (kept.empty()) (void)::rmdir(root.c_str());
  return kept;
}

}  // namespace tarvenix
