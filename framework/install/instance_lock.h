#ifndef FRAMEWORK_INSTALL_INSTANCE_LOCK_H_
#define FRAMEWORK_INSTALL_INSTANCE_LOCK_H_

#include <string>

#include "archive/message_table.h"
#include "common/scoped_fd.h"
#include "framework/base/logger.h"
#include "framework/base/variables.h"
#include "framework/console/prompt.h"

namespace tarvenix {

// The single-instance lock file of application `app_name`:
// `temp_dir`/iz-<app_name>.tmp.
std::string LockFilePath(const std::string& temp_dir, const std::string& app_name);

// Whether the MULTIINSTANCE property value switches the check off ("true" in
// any case).
bool MultiInstanceAllowed(const std::string* multiinstance_property);

// Who holds a lock: installers and the uninstaller share one lock, so that an
// uninstallation never runs beside an installation.
enum class LockRole { kInstaller, kUninstaller };

// The single-instance lock of one installer or uninstaller run. What counts is
// an advisory lock (flock) held on the file for the whole run, not the file's
// existence: the kernel drops it when its process ends however it ends, so a
// file left by a killed run, or planted by anyone, holds nothing and is taken
// over without a word. The holder writes "<pid> installer" or
// "<pid> uninstaller" into the file so that a contender can say which it met.
//
// The file is created with O_EXCL | O_NOFOLLOW and mode 0644 (so that a run
// of another account can see the lock too); an existing file is only opened
// read-only and without following a link, never written: a stale one of ours
// is removed while we hold its lock and made afresh. A file that cannot serve
// as a lock (a link, a directory, unreadable, no temporary directory) is
// logged as a warning and the run goes on unlocked: the lock guards against a
// second run, it is not a reason to refuse the first.
//
// A file this run made is removed when the lock is released or destroyed,
// and, through SignalCleanup, when SIGINT, SIGTERM or SIGHUP ends the process.
class InstanceLock {
 public:
  enum class Outcome {
    kAcquired,      // this run holds the lock
    kSharedGoOn,    // a live installer holds it; the user chose to go on
    kUnlockedGoOn,  // the file cannot serve as a lock; going on without it
    kDeclined,      // a live installer holds it; the user chose not to go on
    kHeld,          // a live run holds it and nobody was asked
  };

  InstanceLock() = default;
  ~InstanceLock() { Release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock at `path` for `role`, or finds who holds it. Never asks:
  // kAcquired, kHeld (see holder()) or kUnlockedGoOn.
  Outcome TryAcquire(const std::string& path, LockRole role, Logger& logger);

  // An installer's lock. When a live installer holds it and `prompt` is not
  // null, the user is asked (installer.lockfile.title /
  // installer.lockfile.message, default no) whether to start anyway;
  // `variables` fill $APP_NAME in the question. A live uninstaller, or no
  // `prompt` (nobody there to answer), gives kHeld.
  Outcome Acquire(const std::string& path, Prompt* prompt, const MessageTable& messages,
                  const Variables& variables, Logger& logger);

  // Removes the file when this run made it and releases the lock; afterwards
  // the lock holds nothing.
  void Release();

  // The one line that tells why a run ends when another holds the lock.
  std::string HeldMessage(const std::string& app_name, LockRole self) const;

  bool owned() const { return fd_.valid(); }
  const std::string& path() const { return path_; }
  // The live holder met by the last kHeld, kSharedGoOn or kDeclined.
  LockRole holder() const { return holder_; }

 private:
  std::string path_;
  ScopedFd fd_;
  bool remove_on_release_ = false;
  int signal_slot_ = -1;
  LockRole holder_ = LockRole::kInstaller;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_INSTANCE_LOCK_H_
