#include "framework/instance_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "common/file_util.h"
#include "common/scoped_fd.h"
#include "framework/signal_cleanup.h"

namespace tarvenix {

std::string LockFilePath(const std::string& temp_dir, const std::string& app_name) {
  std::string dir = temp_dir == "/" ? "" : temp_dir;
  return dir + "/iz-" + app_name + ".tmp";
}

bool MultiInstanceAllowed(const std::string* value) {
  if (value == nullptr) return false;
  std::string lower = *value;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == "true";
}

InstanceLock::Outcome InstanceLock::Acquire(const std::string& path, Prompt& prompt,
                                            const MessageTable& messages,
                                            const Variables& variables, Logger& logger) {
  Release();
  path_ = path;
  ScopedFd fd(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
  if (fd.valid()) {
    // Registered only once the file is ours: a signal in between leaves a
    // stale lock (the next run asks), never removes another run's.
    owned_ = true;
    signal_slot_ = SignalCleanup::Add(path);
    std::string pid = std::to_string(::getpid()) + "\n";
    (void)WriteAll(fd.get(), pid.data(), pid.size());
    logger.Fine("Lock file created: " + path);
    return Outcome::kAcquired;
  }
  int error = errno;
  if (error != EEXIST) {
    logger.Warning("Cannot create the lock file " + path + ": " + ErrnoText(error) +
                   "; going on without it");
    return Outcome::kUnlockedGoOn;
  }
  logger.Info("Lock file exists: " + path);
  Prompt::Answer answer = prompt.Confirm(
      Prompt::Type::kWarning, variables.Replace(messages.Get("installer.lockfile.title")),
      variables.Replace(messages.Get("installer.lockfile.message")), Prompt::Options::kYesNo,
      Prompt::Answer::kNo);
  return answer == Prompt::Answer::kYes ? Outcome::kSharedGoOn : Outcome::kDeclined;
}

void InstanceLock::Release() {
  if (owned_) {
    // A file already gone (a relaunch removed it) is fine; any other failure
    // has no one left to tell, and the next run will ask about the file.
    ::unlink(path_.c_str());
    owned_ = false;
  }
  SignalCleanup::Remove(signal_slot_);
  signal_slot_ = -1;
}

}  // namespace tarvenix
