#ifndef COMMON_FILE_SYSTEM_H_
#define COMMON_FILE_SYSTEM_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvenix {

// The file-system calls through which the installation writes, so that a
// test can make any write step fail (disk full, permission, I/O error, short
// write) without mounting anything. Each call behaves as the system call of
// its name: a result below 0 means failure, with errno set.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int Open(const std::string& path, int flags, mode_t mode) = 0;
  virtual ssize_t Write(int fd, const void* data, size_t size) = 0;
  virtual int Fsync(int fd) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Unlink(const std::string& path) = 0;
  virtual int Mkdir(const std::string& path, mode_t mode) = 0;
  virtual int Lstat(const std::string& path, struct stat* st) = 0;
  // The names in directory `path`, "." and ".." left out; nullopt with errno
  // set when it cannot be read.
  virtual std::optional<std::vector<std::string>> ReadDir(const std::string& path) = 0;

  // The same relative to the directory open as `dir_fd`, as openat, unlinkat
  // and fstatat(..., AT_SYMLINK_NOFOLLOW) do, for walks that must not follow
  // a link swapped in on the way. A test's failure counts treat them as the
  // calls above. ReadDirAt lists from the start and leaves `dir_fd` open.
  virtual int OpenAt(int dir_fd, const std::string& name, int flags, mode_t mode) = 0;
  virtual int UnlinkAt(int dir_fd, const std::string& name, int flags) = 0;
  virtual int LstatAt(int dir_fd, const std::string& name, struct stat* st) = 0;
  virtual std::optional<std::vector<std::string>> ReadDirAt(int dir_fd) = 0;

  // Writes all of `data`, resuming after short writes and interruptions.
  bool WriteAll(int fd, const void* data, size_t size);
  // Makes directory `path` and each missing one above it with `mode`. False
  // with "<dir>: cannot create the directory: <errno text>" in *err.
  bool MakeDirectories(const std::string& path, mode_t mode, std::string* err);
};

// The system's own calls.
FileSystem& RealFileSystem();

// The system's calls, except that a chosen call fails: the `after`-th call of
// `op` counted from 0 and every later one fail with `error` (with kOnce, that
// call alone). For kWrite, `after` counts bytes instead: the disk is full once
// that many were written, the write that crosses the limit being a short one
// (with kOnce, the first write refused is the only one). Safe from any thread.
class FaultInjectingFileSystem : public FileSystem {
 public:
  enum class Op { kOpen, kWrite, kFsync, kRename, kUnlink, kMkdir, kLstat, kReadDir };
  enum class Span { kFromThenOn, kOnce };

  FaultInjectingFileSystem(Op op, uint64_t after, int error, Span span = Span::kFromThenOn)
      : op_(op), after_(after), error_(error), span_(span) {}

  int Open(const std::string& path, int flags, mode_t mode) override;
  ssize_t Write(int fd, const void* data, size_t size) override;
  int Fsync(int fd) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  int Mkdir(const std::string& path, mode_t mode) override;
  int Lstat(const std::string& path, struct stat* st) override;
  std::optional<std::vector<std::string>> ReadDir(const std::string& path) override;
  int OpenAt(int dir_fd, const std::string& name, int flags, mode_t mode) override;
  int UnlinkAt(int dir_fd, const std::string& name, int flags) override;
  int LstatAt(int dir_fd, const std::string& name, struct stat* st) override;
  std::optional<std::vector<std::string>> ReadDirAt(int dir_fd) override;

  // Whether a call has been made to fail.
  bool failed() const;

 private:
  // True when this call of `op` must fail (errno is then set).
  bool Fails(Op op);

  const Op op_;
  const uint64_t after_;
  const int error_;
  const Span span_;
  mutable std::mutex mutex_;
  uint64_t count_ = 0;
  bool failed_ = false;
};

}  // namespace tarvenix

#endif  // COMMON_FILE_SYSTEM_H_
