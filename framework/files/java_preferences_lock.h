#ifndef FRAMEWORK_FILES_JAVA_PREFERENCES_LOCK_H_
#define FRAMEWORK_FILES_JAVA_PREFERENCES_LOCK_H_

#include <chrono>
#include <mutex>
#include <string>

#include "common/scoped_fd.h"

namespace tarvenix {

// The lock a Java runtime takes on its user preferences tree: an exclusive
// POSIX record lock (fcntl F_SETLK, F_WRLCK over the whole file) on
// "<tree>/.user.lock.<user.name>", the file opened write-only and created with
// mode 0600. The runtime holds it for each sync, flush and node removal, and
// gives up on it after five tries over about 1.5 s, failing that flush with
// "Couldn't get file lock." — so it must only ever be held briefly.
//
// The runtime never waits on the lock: it tries, sleeps 50 ms, tries, sleeps
// 100 ms, and so on. A process that takes the lock again right after letting
// it go could hide it from every one of those tries, so after a release this
// process leaves the lock alone for twice as long as it held it plus 60 ms:
// when a try of the runtime fell into our hold, its next one, at least 50 ms
// and at most twice our hold later, finds the lock free.
//
// Record locks belong to the whole process: holding one also holds a mutex
// that keeps this process's other threads out, and nothing else in the
// process may open the lock file meanwhile (closing any descriptor of it
// would drop the lock). Move-only; the destructor releases.
class JavaPreferencesLock {
 public:
  JavaPreferencesLock() = default;
  ~JavaPreferencesLock() { Release(); }
  JavaPreferencesLock(JavaPreferencesLock&&) = default;
  JavaPreferencesLock& operator=(JavaPreferencesLock&& other) noexcept {
    if (this != &other) {
      Release();
      fd_ = std::move(other.fd_);
      thread_guard_ = std::move(other.thread_guard_);
      taken_ = other.taken_;
    }
    return *this;
  }

  // Takes the lock on `lock_file` (created when missing; its directory must
  // exist), trying again until `timeout` has passed. False with *err when
  // the file cannot be opened or locked, or the lock stayed taken.
  // REQUIRES: !held().
  bool Acquire(const std::string& lock_file, std::chrono::milliseconds timeout, std::string* err);
  void Release();
  bool held() const { return fd_.valid(); }

 private:
  std::unique_lock<std::timed_mutex> thread_guard_;
  ScopedFd fd_;
  std::chrono::steady_clock::time_point taken_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_FILES_JAVA_PREFERENCES_LOCK_H_
