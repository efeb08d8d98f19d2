#ifndef FRAMEWORK_INSTANCE_LOCK_H_
#define FRAMEWORK_INSTANCE_LOCK_H_

#include <string>

#include "archive/message_table.h"
#include "framework/logger.h"
#include "framework/prompt.h"
#include "framework/variables.h"

namespace tarvenix {

// The single-instance lock file of application `app_name`:
// `temp_dir`/iz-<app_name>.tmp.
std::string LockFilePath(const std::string& temp_dir, const std::string& app_name);

// Whether the MULTIINSTANCE property value switches the check off ("true" in
// any case).
bool MultiInstanceAllowed(const std::string* multiinstance_property);

// The single-instance lock of one installer run. The file is created with
// O_CREAT | O_EXCL | O_NOFOLLOW, so an existing file or a planted link is
// never opened, let alone followed. A file this run created is removed when
// the lock is released or destroyed, and, through SignalCleanup, when SIGINT,
// SIGTERM or SIGHUP ends the process.
//
// When the file already exists the user is asked (installer.lockfile.title /
// installer.lockfile.message, default no) whether to start anyway. On yes the
// run goes on without owning the file: it belongs to the other run, or is a
// leftover the user may remove. A lock file that cannot be created for any
// other reason (no temporary directory, say) is logged as a warning and the
// run goes on unlocked: the lock guards against a second run, it is not a
// reason to refuse the first.
class InstanceLock {
 public:
  enum class Outcome {
    kAcquired,      // this run created the file and owns it
    kSharedGoOn,    // the file existed; the user chose to go on
    kUnlockedGoOn,  // the file could not be created; going on without it
    kDeclined,      // the file existed; the user chose not to go on
  };

  InstanceLock() = default;
  ~InstanceLock() { Release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Tries to take the lock at `path`. `variables` fill $APP_NAME in the
  // question.
  Outcome Acquire(const std::string& path, Prompt& prompt, const MessageTable& messages,
                  const Variables& variables, Logger& logger);

  // Removes the file when this run owns it; afterwards the lock owns nothing.
  void Release();

  bool owned() const { return owned_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool owned_ = false;
  int signal_slot_ = -1;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTANCE_LOCK_H_
