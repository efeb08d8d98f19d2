#include "framework/files/java_preferences_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "common/file_util.h"

namespace tarvenix {
namespace {

std::timed_mutex& ProcessMutex() {
  static std::timed_mutex mutex;
  return mutex;
}

// When this process may take the lock again; guarded by ProcessMutex().
std::chrono::steady_clock::time_point next_allowed;

flock WholeFile(short type) {
  flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return lock;
}

}  // namespace

bool JavaPreferencesLock::Acquire(const std::string& lock_file, std::chrono::milliseconds timeout,
                                  std::string* err) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + timeout;
  std::unique_lock<std::timed_mutex> guard(ProcessMutex(), std::defer_lock);
  if (!guard.try_lock_until(deadline)) {
    *err = lock_file + ": still locked by another thread of this process after " +
           std::to_string(timeout.count()) + " ms";
    return false;
  }
  if (next_allowed > Clock::now()) std::this_thread::sleep_until(std::min(next_allowed, deadline));
  ScopedFd fd(::open(lock_file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  if (!fd.valid()) {
    *err = lock_file + ": " + ErrnoText(errno);
    return false;
  }
  // Not F_SETLKW: a lock that is never released must not hang the installer.
  // A runtime flushing in a loop lets go of the lock for only some tens of
  // microseconds between two syncs, so the tries must come that often to
  // find it free; they cost a system call each, for as long as we wait.
  constexpr auto kPause = std::chrono::microseconds(20);
  for (;;) {
    flock lock = WholeFile(F_WRLCK);
    if (::fcntl(fd.get(), F_SETLK, &lock) == 0) break;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
      *err = lock_file + ": cannot lock: " + ErrnoText(errno);
      return false;
    }
    if (Clock::now() >= deadline) {
      *err = lock_file + ": still locked by another process after " +
             std::to_string(timeout.count()) + " ms";
      return false;
    }
    std::this_thread::sleep_for(kPause);
  }
  fd_ = std::move(fd);
  thread_guard_ = std::move(guard);
  taken_ = Clock::now();
  return true;
}

void JavaPreferencesLock::Release() {
  if (fd_.valid()) {
    flock unlock = WholeFile(F_UNLCK);
    ::fcntl(fd_.get(), F_SETLK, &unlock);
    fd_.Reset();
    auto now = std::chrono::steady_clock::now();
    next_allowed = now + 2 * (now - taken_) + std::chrono::milliseconds(60);
  }
  if (thread_guard_.owns_lock()) thread_guard_.unlock();
}

}  // namespace tarvenix
