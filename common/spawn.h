#ifndef COMMON_SPAWN_H_
#define COMMON_SPAWN_H_

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "common/scoped_fd.h"

namespace tarvenix {

// What one standard stream of a started program is connected to.
enum class StreamSetup {
  kInherit,  // the caller's own
  kPipe,     // a pipe whose other end the caller gets
  kNull,     // /dev/null
};

// One program to start: an argument vector, never a shell.
struct SpawnRequest {
  // argv[0] is a path, or a name searched in the PATH of the environment the
  // program gets (/bin:/usr/bin when that has none).
  std::vector<std::string> argv;
  // "NAME=value" entries; nullopt: the caller's environment.
  std::optional<std::vector<std::string>> env;
  std::string cwd;  // empty: the caller's working directory
  StreamSetup stdin_setup = StreamSetup::kInherit;
  StreamSetup stdout_setup = StreamSetup::kInherit;
  StreamSetup stderr_setup = StreamSetup::kInherit;
  // Signals the program starts with at their default action, whatever the
  // caller ignores or catches.
  std::vector<int> default_signals;
  bool clear_signal_mask = false;        // otherwise the caller's mask is kept
  bool close_other_descriptors = false;  // the program gets none beyond 0, 1 and 2
};

// A started program, or why none was started. The pipe ends are the
// caller's: the program's ends are closed here already, so that a read sees
// the end once the program has closed its own.
struct SpawnedProcess {
  pid_t pid = -1;
  ScopedFd stdin_write;  // with StreamSetup::kPipe only
  ScopedFd stdout_read;
  ScopedFd stderr_read;
  std::string error;    // names the program and what is wrong
  int start_errno = 0;  // nonzero when the program itself could not be run
                        // (missing, not executable, working directory)
  bool started() const { return pid > 0; }
};

SpawnedProcess Spawn(const SpawnRequest& request);

// Waits for `pid` to end, resuming after signals: its exit status, 128 + the
// number of the signal that ended it, or -1 when it cannot be waited for.
int WaitForExit(pid_t pid);

}  // namespace tarvenix

#endif  // COMMON_SPAWN_H_
