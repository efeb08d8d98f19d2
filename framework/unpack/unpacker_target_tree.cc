/*
 * Makes directories and opens files below the installation directory, following a symbolic link
 * met there when its resolved path lies inside. CheckLinks looks without changing anything;
 * EnsureDirectory makes missing levels from the top, after EnsureRoot has prepared the
 * installation directory itself, and CreateFile opens a file in a directory made that way. known_
 * and checked_ remember the levels already handled, so that many files in one directory cost one
 * look at it. Several branches read errno right after a failed call, so no other call may come
 * between.
 */
#include "framework/unpack/unpacker_target_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "common/file_util.h"

namespace tarvenix {
namespace {

std::string RealPath(const std::string& path) {
  // Given null, realpath allocates its result with malloc, hence the free deleter. A path that
  // does not resolve, such as a dangling link, gives an empty string.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

// Calls `visit` with each proper prefix of `relative` and then `relative`
// itself, stopping when it returns false.
template <typename Visit>
bool ForEachLevel(const std::string& relative, Visit visit) {
  // "db/mcu/a.xml" gives "db", "db/mcu" and then the whole path, the last flag being true for the
  // whole path. An empty path gives no visit and true.
  size_t pos = 0;
  while (pos < relative.size()) {
    size_t slash = relative.find('/', pos);
    if (slash == std::string::npos) slash = relative.size();
    if (!visit(relative.substr(0, slash), slash == relative.size())) return false;
    pos = slash + 1;
  }
  return true;
}

int64_t MtimeMillis(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

}  // namespace

TargetTree::TargetTree(std::string install_dir, FileSystem& fs)
    : install_dir_(std::move(install_dir)), fs_(fs) {}

std::string TargetTree::Absolute(const std::string& relative) const {
  if (relative.empty()) return install_dir_;
  return install_dir_ == "/" ? "/" + relative : install_dir_ + "/" + relative;
}

bool TargetTree::ResolvesInside(const std::string& absolute) const {
  // Before EnsureRoot has stored the resolved root, it is resolved afresh on each call.
  std::string root = install_dir_real_.empty() ? RealPath(install_dir_) : install_dir_real_;
  std::string real = RealPath(absolute);
  if (root.empty() || real.empty()) return false;
  if (root == "/") return true;
  // The slash test keeps siblings out: with root /opt/app, /opt/application has the same first 8
  // characters, but an "l" at index 8.
  return real == root || (real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
                          real[root.size()] == '/');
}

bool TargetTree::RefuseLink(const std::string& absolute, std::string* err) const {
  *err = absolute + ": leads outside the installation directory";
  return false;
}

bool TargetTree::CheckLinks(const std::string& relative, std::string* err) {
  struct stat st;
  if (::stat(install_dir_.c_str(), &st) != 0) return true;  // nothing below it exists yet
  bool refused = false;
  ForEachLevel(relative, [&](const std::string& level, bool last) {
    // Upper levels are shared by many targets and remembered; the last level may be a file and is
    // looked at on every call.
    if (!last && checked_.count(level)) return true;
    const std::string absolute = Absolute(level);
    // Stopping here is no failure, which is why `refused`, not the result of ForEachLevel,
    // decides.
    if (::lstat(absolute.c_str(), &st) != 0) return false;  // missing: nothing further down
    if (S_ISLNK(st.st_mode) && !ResolvesInside(absolute)) {
      refused = true;
      return RefuseLink(absolute, err);
    }
    if (!last) checked_.insert(level);
    return true;
  });
  return !refused;
}

bool TargetTree::MakeLevel(const std::string& absolute, const DirectoryEvent& event,
                           std::string* err) {
  if (event && !event(absolute, /*before=*/true, err)) return false;
  if (fs_.Mkdir(absolute, 0777) != 0) {
    struct stat st;
    // Someone else made it meanwhile: as good as made here.
    if (errno != EEXIST || ::stat(absolute.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      *err = "Could not create directory: " + absolute;
      return false;
    }
  }
  return !event || event(absolute, /*before=*/false, err);
}

bool TargetTree::EnsureRoot(const DirectoryEvent& event, std::string* err) {
  struct stat st;
  if (::stat(install_dir_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    // Above the installation directory links are followed: that path is the user's.
    std::string absolute;
    // Starting at 1 steps over the leading slash: /opt/app gives /opt, then /opt/app.
    size_t pos = 1;
    while (pos <= install_dir_.size()) {
      size_t slash = install_dir_.find('/', pos);
      if (slash == std::string::npos) slash = install_dir_.size();
      absolute = install_dir_.substr(0, slash);
      pos = slash + 1;
      if (::stat(absolute.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) continue;
        *err = "Could not create directory: " + absolute;
        return false;
      }
      if (!MakeLevel(absolute, event, err)) return false;
    }
  }
  install_dir_real_ = RealPath(install_dir_);
  if (install_dir_real_.empty()) {
    *err = "Could not create directory: " + install_dir_;
    return false;
  }
  // The empty path stands for the root, so EnsureDirectory runs EnsureRoot until it has succeeded
  // once.
  known_.insert("");
  return true;
}

bool TargetTree::EnsureDirectory(const std::string& relative, const DirectoryEvent& event,
                                 std::string* err) {
  if (known_.count(relative)) return true;
  if (!known_.count("") && !EnsureRoot(event, err)) return false;
  return ForEachLevel(relative, [&](const std::string& level, bool /*last*/) {
    if (known_.count(level)) return true;
    const std::string absolute = Absolute(level);
    struct stat st;
    if (::lstat(absolute.c_str(), &st) == 0) {
      if (S_ISLNK(st.st_mode)) {
        if (!ResolvesInside(absolute)) return RefuseLink(absolute, err);
        // Replaces the link's own data with its target's, so that the directory test below judges
        // the target.
        if (::stat(absolute.c_str(), &st) != 0) return RefuseLink(absolute, err);
      }
      if (!S_ISDIR(st.st_mode)) {
        *err = "Could not create directory: " + absolute;
        return false;
      }
    } else if (errno != ENOENT) {
      *err = "Could not create directory: " + absolute;
      return false;
    } else if (!MakeLevel(absolute, event, err)) {
      return false;
    }
    known_.insert(level);
    return true;
  });
}

bool TargetTree::Exists(const std::string& relative, int64_t* mtime_ms) const {
  struct stat st;
  if (::stat(Absolute(relative).c_str(), &st) != 0) return false;
  *mtime_ms = MtimeMillis(st);
  return true;
}

ScopedFd TargetTree::CreateFile(const std::string& relative, std::string* err) {
  const std::string absolute = Absolute(relative);
  constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  // O_NOFOLLOW makes the open fail with ELOOP when the file itself is a link, before anything is
  // truncated. It does not cover links higher up, which EnsureDirectory has dealt with.
  ScopedFd fd(fs_.Open(absolute, kFlags | O_NOFOLLOW, 0666));
  if (!fd.valid() && errno == ELOOP) {
    if (!ResolvesInside(absolute)) {
      RefuseLink(absolute, err);
      return ScopedFd();
    }
    fd.Reset(fs_.Open(absolute, kFlags, 0666));
  }
  if (!fd.valid()) *err = absolute + ": " + ErrnoText(errno);
  return fd;
}

}  // namespace tarvenix
