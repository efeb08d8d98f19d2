#ifndef FRAMEWORK_BASE_SIGNAL_CLEANUP_H_
#define FRAMEWORK_BASE_SIGNAL_CLEANUP_H_

#include <signal.h>

#include <atomic>
#include <string>

namespace tarvenix {

// Files that must not outlive the installer even when SIGINT, SIGTERM or SIGHUP
// ends it: the single-instance lock file and the relaunch copy. The handler
// only calls unlink() on the registered paths (async-signal-safe), then lets
// the signal end the process as it would have. A signal that was ignored when
// the handlers were installed (a run under nohup) stays ignored.
//
// Once the installation has begun to write (DeferStops), ending the process
// at once would leave a half-installed product: the signal is then only
// noted, and the run stops at its next safe point and takes back what it
// wrote.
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

  // From now on SIGINT, SIGTERM and SIGHUP do not end the process: the first
  // one is noted, StopFlag() turns true, blocking calls they interrupt fail
  // with EINTR instead of resuming, and standard input turns into /dev/null,
  // so that a question waiting for an answer ends: the run notices soon.
  // Requires InstallHandlers().
  static void DeferStops();
  // True once a deferred signal asked the run to stop.
  static const std::atomic<bool>& StopFlag();
  // That signal, 0 when none came.
  static int StopSignal();

  // Makes the engine stop when the process that started it (the Java
  // runtime) ends, whatever ends it, as SIGTERM would stop it: the kernel
  // then sends a real-time signal of its own (so that nothing mistakes it
  // for another), and a parent that ended before the request took effect is
  // caught by comparing the parent's id right after. When the engine runs from the bootstrap's
  // private directory, that directory is removed as the engine ends without
  // its parent, since nobody else is left to remove it.
  static void StopWithParent();
  // Removes the engine's private directory when the parent has gone.
  static void RemoveDirectoryOfOrphan();
};

// Ignores SIGINT, SIGTERM, SIGHUP, SIGPIPE and the parent's end while it lives: a rollback cut
// short would leave the half-installed product it is there to remove.
class ScopedIgnoreStopSignals {
 public:
  ScopedIgnoreStopSignals();
  ~ScopedIgnoreStopSignals();
  ScopedIgnoreStopSignals(const ScopedIgnoreStopSignals&) = delete;
  ScopedIgnoreStopSignals& operator=(const ScopedIgnoreStopSignals&) = delete;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
  struct sigaction saved_[4];
  int parent_death_signal_ = 0;  // StopWithParent's, when asked for
  struct sigaction saved_parent_death_;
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

#endif  // FRAMEWORK_BASE_SIGNAL_CLEANUP_H_
