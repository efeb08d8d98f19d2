/*
 * Carries file-system calls through a virtual interface, so that callers can be given either the
 * system's own calls or a version in which a chosen one fails. WriteAll and MakeDirectories are
 * built on the virtual calls and so meet injected failures too. The injecting class asks Fails()
 * before passing a call on to RealFileSystem(), except that Write does its own counting in bytes.
 * Its count_ and failed_ are shared between threads and guarded by mutex_.
 */
#include "common/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/file_util.h"
#include "common/scoped_fd.h"
#include "common/tree_removal.h"

namespace tarvenix {
namespace {

class SystemFileSystem : public FileSystem {
 public:
  int Open(const std::string& path, int flags, mode_t mode) override {
    return ::open(path.c_str(), flags, mode);
  }
  ssize_t Write(int fd, const void* data, size_t size) override { return ::write(fd, data, size); }
  int Fsync(int fd) override { return ::fsync(fd); }
  int Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str());
  }
  int Unlink(const std::string& path) override { return ::unlink(path.c_str()); }
  int Mkdir(const std::string& path, mode_t mode) override { return ::mkdir(path.c_str(), mode); }
  int Lstat(const std::string& path, struct stat* st) override { return ::lstat(path.c_str(), st); }
  std::optional<std::vector<std::string>> ReadDir(const std::string& path) override {
    // O_DIRECTORY makes anything but a directory fail here, and the descriptor is closed on
    // return, after the names are collected.
    ScopedFd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return std::nullopt;
    return DirectoryNamesAt(dir.get());
  }
  int OpenAt(int dir_fd, const std::string& name, int flags, mode_t mode) override {
    return ::openat(dir_fd, name.c_str(), flags, mode);
  }
  int UnlinkAt(int dir_fd, const std::string& name, int flags) override {
    return ::unlinkat(dir_fd, name.c_str(), flags);
  }
  int LstatAt(int dir_fd, const std::string& name, struct stat* st) override {
    return ::fstatat(dir_fd, name.c_str(), st, AT_SYMLINK_NOFOLLOW);
  }
  std::optional<std::vector<std::string>> ReadDirAt(int dir_fd) override {
    return DirectoryNamesAt(dir_fd);
  }
};

}  // namespace

bool FileSystem::WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = Write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // No progress on a non-empty write would loop forever. The call set no errno, so one is
    // supplied for the caller's message.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool FileSystem::MakeDirectories(const std::string& path, mode_t mode, std::string* err) {
  // Starting at 1 skips a leading slash, so "/a/b" is handled as "/a", then "/a/b". At the last
  // level slash is npos and substr takes the whole path.
  size_t slash = path.find('/', 1);
  for (;;) {
    const std::string level = path.substr(0, slash);
    struct stat st {};
    // Levels that exist are left alone, so only a directory actually made
    // can fail the way a full disk or a refused write fails it.
    if (!level.empty() && (Lstat(level, &st) != 0 || !S_ISDIR(st.st_mode)) &&
        Mkdir(level, mode) != 0 && errno != EEXIST) {
      *err = level + ": cannot create the directory: " + ErrnoText(errno);
      return false;
    }
    if (slash == std::string::npos) return true;
    slash = path.find('/', slash + 1);
  }
}

// The one instance is built on first use, which C++ makes thread-safe, and holds no data of its
// own, so sharing it needs no lock.
FileSystem& RealFileSystem() {
  static SystemFileSystem real;
  return real;
}

bool FaultInjectingFileSystem::Fails(Op op) {
  // Calls of other kinds must not advance count_. Writes are measured in bytes by Write() itself,
  // so they never fail here.
  if (op != op_ || op == Op::kWrite) return false;
  std::lock_guard lock(mutex_);
  // Compares before adding: with after_ 1, the first call sees 0 and passes, the second sees 1 and
  // fails.
  if (count_++ < after_) return false;
  // With kOnce the one failure has been spent, so later calls go through.
  if (span_ == Span::kOnce && failed_) return false;
  failed_ = true;
  errno = error_;
  return true;
}

bool FaultInjectingFileSystem::failed() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

int FaultInjectingFileSystem::Open(const std::string& path, int flags, mode_t mode) {
  return Fails(Op::kOpen) ? -1 : RealFileSystem().Open(path, flags, mode);
}

ssize_t FaultInjectingFileSystem::Write(int fd, const void* data, size_t size) {
  if (op_ == Op::kWrite) {
    // Held across the real write, so that two threads cannot both use the same remaining bytes.
    std::lock_guard lock(mutex_);
    if (span_ == Span::kOnce && failed_) return RealFileSystem().Write(fd, data, size);
    const uint64_t room = after_ > count_ ? after_ - count_ : 0;
    // An empty write takes no room and passes even when the disk counts as full.
    if (room == 0 && size > 0) {
      failed_ = true;
      errno = error_;
      return -1;
    }
    // With after_ 5, a write of 8 bytes is cut to 5 and returns 5; the next one finds no room and
    // fails.
    size = static_cast<size_t>(std::min<uint64_t>(size, room));
    ssize_t n = RealFileSystem().Write(fd, data, size);
    // Counts what the system actually wrote, which may be less than asked; a real error uses up
    // nothing.
    if (n > 0) count_ += static_cast<uint64_t>(n);
    return n;
  }
  return RealFileSystem().Write(fd, data, size);
}

int FaultInjectingFileSystem::Fsync(int fd) {
  return Fails(Op::kFsync) ? -1 : RealFileSystem().Fsync(fd);
}

int FaultInjectingFileSystem::Rename(const std::string& from, const std::string& to) {
  return Fails(Op::kRename) ? -1 : RealFileSystem().Rename(from, to);
}

int FaultInjectingFileSystem::Unlink(const std::string& path) {
  return Fails(Op::kUnlink) ? -1 : RealFileSystem().Unlink(path);
}

int FaultInjectingFileSystem::Mkdir(const std::string& path, mode_t mode) {
  return Fails(Op::kMkdir) ? -1 : RealFileSystem().Mkdir(path, mode);
}

int FaultInjectingFileSystem::Lstat(const std::string& path, struct stat* st) {
  return Fails(Op::kLstat) ? -1 : RealFileSystem().Lstat(path, st);
}

std::optional<std::vector<std::string>> FaultInjectingFileSystem::ReadDir(const std::string& path) {
  if (Fails(Op::kReadDir)) return std::nullopt;
  return RealFileSystem().ReadDir(path);
}

// Shares the kOpen count with Open(), so with after_ 1 an Open() followed by an OpenAt() fails the
// second. The other calls relative to a directory share their counterparts' counts likewise.
int FaultInjectingFileSystem::OpenAt(int dir_fd, const std::string& name, int flags, mode_t mode) {
  return Fails(Op::kOpen) ? -1 : RealFileSystem().OpenAt(dir_fd, name, flags, mode);
}

int FaultInjectingFileSystem::UnlinkAt(int dir_fd, const std::string& name, int flags) {
  return Fails(Op::kUnlink) ? -1 : RealFileSystem().UnlinkAt(dir_fd, name, flags);
}

int FaultInjectingFileSystem::LstatAt(int dir_fd, const std::string& name, struct stat* st) {
  return Fails(Op::kLstat) ? -1 : RealFileSystem().LstatAt(dir_fd, name, st);
}

std::optional<std::vector<std::string>> FaultInjectingFileSystem::ReadDirAt(int dir_fd) {
  if (Fails(Op::kReadDir)) return std::nullopt;
  return RealFileSystem().ReadDirAt(dir_fd);
}

}  // namespace tarvenix
