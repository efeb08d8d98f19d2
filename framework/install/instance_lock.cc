#include "framework/install/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "common/file_util.h"
#include "framework/base/signal_cleanup.h"

namespace tarvenix {
namespace {

// Enough rounds for a few runs racing over one file; each round ends because
// the file changed under us, which cannot go on for long.
constexpr int kAttempts = 16;

const char* RoleName(LockRole role) {
  return role == LockRole::kUninstaller ? "uninstaller" : "installer";
}

// What the holder wrote. Anything else (a planted file) counts as an
// installer, which is the cautious reading for a contender that may ask.
LockRole ReadRole(int fd) {
  char buf[64];
  ssize_t n = ::pread(fd, buf, sizeof buf, 0);
  std::string text(buf, n > 0 ? static_cast<size_t>(n) : 0);
  return text.find(" uninstaller") != std::string::npos ? LockRole::kUninstaller
                                                        : LockRole::kInstaller;
}

// Whether `path` still names the file open as `st`: a holder removes its file
// before it lets go, so a lock won on a file that is no longer there (or was
// replaced) holds nothing.
bool StillNamed(const std::string& path, const struct stat& st) {
  struct stat now;
  return ::lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
}

InstanceLock::Outcome Unusable(const std::string& why, Logger& logger) {
  logger.Warning("Cannot use the lock file " + why + "; going on without it");
  return InstanceLock::Outcome::kUnlockedGoOn;
}

}  // namespace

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

InstanceLock::Outcome InstanceLock::TryAcquire(const std::string& path, LockRole role,
                                               Logger& logger) {
  Release();
  path_ = path;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    bool created = true;
    ScopedFd fd(
        ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644));
    if (!fd.valid() && errno == EEXIST) {
      created = false;
      // Read-only and non-blocking: a planted fifo or a link to someone's
      // file must neither hang us nor be written through.
      fd =
          ScopedFd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
      if (!fd.valid() && errno == ENOENT) continue;  // its holder has just removed it
    }
    if (!fd.valid()) {
      int error = errno;
      return Unusable(path + ": " + ErrnoText(error), logger);
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
      return Unusable(path + ": not a regular file", logger);
    }
    if (created) {
      // Readable by every account (the umask may say otherwise), and the
      // holder's name in it before the lock is taken, so that a held file
      // always tells who holds it.
      (void)::fchmod(fd.get(), 0644);
      std::string text = std::to_string(::getpid()) + " " + RoleName(role) + "\n";
      (void)WriteAll(fd.get(), text.data(), text.size());
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      int error = errno;
      if (error != EWOULDBLOCK) return Unusable(path + ": " + ErrnoText(error), logger);
      // A file we have just made was taken by a contender that saw it empty
      // of a holder; it makes its own, which the next round meets.
      if (created) continue;
      holder_ = ReadRole(fd.get());
      logger.Info("Lock file held by a running " + std::string(RoleName(holder_)) + ": " + path);
      return Outcome::kHeld;
    }
    if (!StillNamed(path, st)) continue;
    if (!created) {
      // Nobody holds it: left by a run that was killed, or planted. It is
      // made afresh so that it names us; removing it while we hold its lock
      // cannot take it from anyone.
      logger.Info("Taking over the stale lock file " + path);
      if (::unlink(path.c_str()) == 0) continue;
      int error = errno;
      // Another account's file in a sticky directory: holding its lock still
      // keeps every other run out, only the holder's name in it is wrong.
      logger.Fine("Holding the lock of " + path + " without removing it: " + ErrnoText(error));
      fd_ = std::move(fd);
      return Outcome::kAcquired;
    }
    fd_ = std::move(fd);
    remove_on_release_ = true;
    signal_slot_ = SignalCleanup::Add(path);
    logger.Fine("Lock file created: " + path);
    return Outcome::kAcquired;
  }
  return Unusable(path + ": it keeps changing", logger);
}

InstanceLock::Outcome InstanceLock::Acquire(const std::string& path, Prompt* prompt,
                                            const MessageTable& messages,
                                            const Variables& variables, Logger& logger) {
  Outcome outcome = TryAcquire(path, LockRole::kInstaller, logger);
  if (outcome != Outcome::kHeld || prompt == nullptr || holder_ != LockRole::kInstaller) {
    return outcome;
  }
  Prompt::Answer answer = prompt->Confirm(
      Prompt::Type::kWarning, variables.Replace(messages.Get("installer.lockfile.title")),
      variables.Replace(messages.Get("installer.lockfile.message")), Prompt::Options::kYesNo,
      Prompt::Answer::kNo);
  return answer == Prompt::Answer::kYes ? Outcome::kSharedGoOn : Outcome::kDeclined;
}

void InstanceLock::Release() {
  // The signal handler forgets the path first: once the file is gone, the
  // name may be another run's.
  SignalCleanup::Remove(signal_slot_);
  signal_slot_ = -1;
  if (fd_.valid() && remove_on_release_) {
    struct stat st;
    // A file already gone or replaced is left alone.
    if (::fstat(fd_.get(), &st) == 0 && StillNamed(path_, st)) ::unlink(path_.c_str());
  }
  fd_.Reset();
  remove_on_release_ = false;
}

std::string InstanceLock::HeldMessage(const std::string& app_name, LockRole self) const {
  std::string who;
  if (holder_ == LockRole::kUninstaller) {
    who = self == LockRole::kUninstaller ? "Another uninstaller of " : "The uninstaller of ";
  } else {
    who = self == LockRole::kInstaller ? "Another installer of " : "An installer of ";
  }
  std::string what = self == LockRole::kInstaller ? "this installer" : "this uninstaller";
  return who + app_name + " is running (it holds " + path_ + "); " + what +
         " ends without changing anything. Start it again once the other one has ended.";
}

}  // namespace tarvenix
