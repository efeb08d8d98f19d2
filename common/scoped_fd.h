/*
 * Holds a descriptor number, any negative value meaning none; a move hands it over through
 * Release, which leaves -1 behind, so that one object alone closes it.
 */
#ifndef COMMON_SCOPED_FD_H_
#define COMMON_SCOPED_FD_H_

#include <unistd.h>

#include <utility>

namespace tarvenix {

// Owns one file descriptor and closes it when destroyed. Move-only.
class ScopedFd {
 public:
  ScopedFd() = default;
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() { Reset(); }
  ScopedFd(ScopedFd&& other) noexcept : fd_(other.Release()) {}
  ScopedFd& operator=(ScopedFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release() { return std::exchange(fd_, -1); }
  // `fd` must not be the descriptor already held, which is closed before the new one is stored.
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace tarvenix

#endif  // COMMON_SCOPED_FD_H_
