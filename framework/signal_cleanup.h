#ifndef FRAMEWORK_SIGNAL_CLEANUP_H_
#define FRAMEWORK_SIGNAL_CLEANUP_H_

#include <signal.h>

#include <string>

namespace tarvenix {

// Files that must not outlive the installer even when SIGINT, SIGTERM or SIGHUP
// ends it: the single-instance lock file and the relaunch copy. The handler
// only calls unlink() on the registered paths (async-signal-safe), then lets
// the signal end the process as it would have. A signal that was ignored when
// the handlers were installed (a run under nohup) stays ignored.
//
// Only a few paths fit (kMaxPaths, each below PATH_MAX); Add and Remove are
// safe from any thread, never from a signal handler.
class SignalCleanup {
 public:
  static constexpr int kMaxPaths = 8;

  // Installs the handlers once per process; later calls do nothing.
  static void InstallHandlers();
  // Registers `path`; returns its slot, or -1 when the table is full or the
  // path too long (the file is then only removed on a normal end).
  static int Add(const std::string& path);
  // Forgets slot `slot` (-1 is ignored).
  static void Remove(int slot);
};

// Ignores SIGINT and SIGQUIT while it lives, as a shell does while a
// foreground child runs: the terminal's interrupt then reaches the child,
// which decides what it means, and this process stays to clean up after it.
class ScopedIgnoreInteractiveSignals {
 public:
  ScopedIgnoreInteractiveSignals();
  ~ScopedIgnoreInteractiveSignals();
  ScopedIgnoreInteractiveSignals(const ScopedIgnoreInteractiveSignals&) = delete;
  ScopedIgnoreInteractiveSignals& operator=(const ScopedIgnoreInteractiveSignals&) = delete;

 private:
  struct sigaction saved_int_;
  struct sigaction saved_quit_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_SIGNAL_CLEANUP_H_
