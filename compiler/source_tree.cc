/*
 * Walks a payload directory depth first and records what it finds with size, time and identity.
 * ListSourceTree checks the root through StatSource, then ListDirectory calls itself for each
 * subdirectory and appends to one shared vector. The root may itself be a symbolic link, unlike
 * anything below it. On failure the entries gathered so far stay in the vector.
 */
#include "compiler/source_tree.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "common/file_util.h"

namespace tarvenix {

namespace {

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

void FillFromStat(const struct stat& st, SourceEntry* entry) {
  entry->is_directory = S_ISDIR(st.st_mode);
  entry->size = entry->is_directory ? 0 : static_cast<uint64_t>(st.st_size);
  // Cuts the nanoseconds down to whole milliseconds: 5 s and 1999999 ns give 5001.
  entry->mtime_ms = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  entry->device = st.st_dev;
  entry->inode = st.st_ino;
}

bool ListDirectory(const std::string& root, const std::string& relative,
                   std::vector<SourceEntry>* out, std::string* err) {
  std::string dir_path = relative.empty() ? root : root + "/" + relative;
  std::unique_ptr<DIR, DirCloser> dir(::opendir(dir_path.c_str()));
  if (!dir) {
    *err = dir_path + ": " + ErrnoText(errno);
    return false;
  }
  std::vector<std::string> names;
  // readdir returns null both at the end and on failure, and only errno tells the two apart. It is
  // cleared before each call, again in the loop because the work on the name may set it.
  errno = 0;
  while (struct dirent* e = ::readdir(dir.get())) {
    std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  if (errno != 0) {
    *err = dir_path + ": " + ErrnoText(errno);
    return false;
  }
  // Closed before the descent, so that a deep tree does not hold one descriptor open for each
  // level.
  dir.reset();
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    SourceEntry entry;
    entry.relative = relative.empty() ? name : relative + "/" + name;
    entry.path = root + "/" + entry.relative;
    struct stat st;
    // lstat reports a link as a link; stat would show its target and let it pass the check below.
    if (::lstat(entry.path.c_str(), &st) != 0) {
      *err = entry.path + ": " + ErrnoText(errno);
      return false;
    }
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
      *err = entry.path + ": " + (S_ISLNK(st.st_mode) ? "a symbolic link" : "a special file") +
             ", neither a regular file nor a directory";
      return false;
    }
    FillFromStat(st, &entry);
    // Both values are taken before the move, after which entry.relative can no longer be relied
    // on.
    bool recurse = entry.is_directory;
    std::string child = entry.relative;
    out->push_back(std::move(entry));
    if (recurse && !ListDirectory(root, child, out, err)) return false;
  }
  return true;
}

}  // namespace

bool StatSource(const std::string& path, SourceEntry* entry, std::string* err) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    *err = path + ": " + ErrnoText(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    *err = path + ": a special file, neither a regular file nor a directory";
    return false;
  }
  entry->path = path;
  FillFromStat(st, entry);
  return true;
}

bool ListSourceTree(const std::string& root, std::vector<SourceEntry>* out, std::string* err) {
  SourceEntry top;
  if (!StatSource(root, &top, err)) return false;
  if (!top.is_directory) {
    *err = root + ": not a directory";
    return false;
  }
  return ListDirectory(root, "", out, err);
}

}  // namespace tarvenix
