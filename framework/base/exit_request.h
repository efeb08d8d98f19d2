#ifndef FRAMEWORK_BASE_EXIT_REQUEST_H_
#define FRAMEWORK_BASE_EXIT_REQUEST_H_

#include <mutex>
#include <optional>
#include <string>

namespace tarvenix {

// How a listener or a page that decides the installer must end says so:
// it requests an exit status (and optionally a message the driver shows
// last), then returns false. The driver stops at once, runs the clean-ups
// and ends with that status; nothing calls exit() behind its back. The first
// request wins. Safe from any thread.
class ExitRequest {
 public:
  void Request(int status, std::string message = "") {
    std::lock_guard lock(mutex_);
    if (status_) return;
    status_ = status;
    message_ = std::move(message);
  }
  std::optional<int> status() const {
    std::lock_guard lock(mutex_);
    return status_;
  }
  std::string message() const {
    std::lock_guard lock(mutex_);
    return message_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<int> status_;
  std::string message_;
};

// The installer's exit statuses.
inline constexpr int kExitDone = 0;       // finished, or cancelled by the user
inline constexpr int kExitFailed = 1;     // a failed check or a failed start-up
inline constexpr int kExitUnpacking = 4;  // unpacking failed or was cancelled

}  // namespace tarvenix

#endif  // FRAMEWORK_BASE_EXIT_REQUEST_H_
