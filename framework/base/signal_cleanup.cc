#include "framework/base/signal_cleanup.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <mutex>

namespace tarvenix {
namespace {

struct Slot {
  std::atomic<bool> used{false};
  char path[PATH_MAX];
};

Slot g_slots[SignalCleanup::kMaxPaths];
std::mutex g_mutex;  // guards Add/Remove against each other, never taken by the handler
std::once_flag g_install_once;

std::atomic<bool> g_defer{false};
std::atomic<bool> g_stop{false};
std::atomic<int> g_stop_signal{0};
// Put over standard input when a stop comes, so that a question waiting for
// an answer gets the end of its input instead of waiting on.
std::atomic<int> g_null_fd{-1};

// The parent the engine was started by, and the bootstrap's private
// directory it runs from with the engine's path in it (empty: the engine
// runs from elsewhere, and nothing is removed).
std::atomic<pid_t> g_parent{0};
char g_engine_dir[PATH_MAX];
char g_engine_path[PATH_MAX];
char g_module_path[PATH_MAX];

constexpr char kEngineName[] = "tarvenix-engine";
constexpr char kEngineDirPrefix[] = "tarvenix-";
// The graphical module, which a graphical run takes out of the archive into
// the engine's directory (framework/install/graphical_frontend.h).
constexpr char kModuleName[] = "tarvenix-graphical.so";

// Async-signal-safe: only unlink, rmdir and getppid.
void RemoveOrphanDirectory() {
  const pid_t parent = g_parent.load();
  if (parent == 0 || ::getppid() == parent || g_engine_dir[0] == '\0') return;
  ::unlink(g_engine_path);
  ::unlink(g_module_path);
  ::rmdir(g_engine_dir);
}

// The signal the kernel sends when the parent ends: one of its own, so
// that it is known for what it is (the console's line editor catches and
// re-sends the usual ones); 0 until StopWithParent.
std::atomic<int> g_parent_death_signal{0};

// The parent-death signal may come while the parent's other threads are
// still exiting, and the parent then still seems alive: give it a moment to
// be gone, so that the directory it can no longer remove is removed here.
void AwaitEndOfParent() {
  const pid_t parent = g_parent.load();
  for (int i = 0; i < 200 && ::getppid() == parent; ++i) {
    struct timespec pause = {0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
}

void OnTerminatingSignal(int sig) {
  int saved_errno = errno;
  const bool parent_ended = sig == g_parent_death_signal.load();
  // The parent's end stops the run as a SIGTERM would.
  if (parent_ended) sig = SIGTERM;
  if (g_defer.load(std::memory_order_acquire)) {
    int none = 0;
    g_stop_signal.compare_exchange_strong(none, sig);
    g_stop.store(true, std::memory_order_release);
    if (int null_fd = g_null_fd.load(); null_fd >= 0) ::dup2(null_fd, STDIN_FILENO);
    errno = saved_errno;
    return;
  }
  for (Slot& slot : g_slots) {
    if (slot.used.load(std::memory_order_acquire)) ::unlink(slot.path);
  }
  if (parent_ended) AwaitEndOfParent();
  RemoveOrphanDirectory();
  // The default action, raised here, is delivered when the handler returns
  // and ends the process with the signal.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
  errno = saved_errno;
}

// Whether `sig` was caught by our handler when the handlers were installed
// (a signal the user had ignored stays ignored).
bool g_caught[NSIG];

void InstallOne(int sig, bool restart) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnTerminatingSignal;
  sigemptyset(&action.sa_mask);
  // Block the other terminating signals while the handler runs, so a second
  // signal cannot end the process half way through.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  action.sa_flags = restart ? SA_RESTART : 0;
  ::sigaction(sig, &action, nullptr);
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

void SignalCleanup::InstallHandlers() {
  std::call_once(g_install_once, [] {
    for (int sig : kStopSignals) {
      struct sigaction old;
      if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
      g_caught[sig] = true;
      InstallOne(sig, /*restart=*/true);
    }
  });
}

void SignalCleanup::DeferStops() {
  if (g_null_fd.load() < 0) g_null_fd.store(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  g_defer.store(true, std::memory_order_release);
  for (int sig : kStopSignals) {
    if (g_caught[sig]) InstallOne(sig, /*restart=*/false);
  }
  if (int sig = g_parent_death_signal.load()) InstallOne(sig, /*restart=*/false);
}

const std::atomic<bool>& SignalCleanup::StopFlag() { return g_stop; }

int SignalCleanup::StopSignal() { return g_stop_signal.load(); }

void SignalCleanup::StopWithParent() {
  const pid_t parent = ::getppid();
  char exe[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = '\0';
    // Only the bootstrap's own directory qualifies: named by it, private to
    // this user, holding the engine under its name.
    char* slash = std::strrchr(exe, '/');
    if (slash != nullptr && slash != exe && std::strcmp(slash + 1, kEngineName) == 0) {
      *slash = '\0';
      const char* base = std::strrchr(exe, '/');
      base = base == nullptr ? exe : base + 1;
      struct stat st;
      if (std::strncmp(base, kEngineDirPrefix, sizeof kEngineDirPrefix - 1) == 0 &&
          ::lstat(exe, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
          (st.st_mode & 077) == 0) {
        const size_t dir_length = std::strlen(exe);
        std::memcpy(g_engine_dir, exe, dir_length + 1);
        *slash = '/';
        std::memcpy(g_engine_path, exe, static_cast<size_t>(n) + 1);
        if (dir_length + 1 + sizeof kModuleName <= sizeof g_module_path) {
          std::memcpy(g_module_path, exe, dir_length + 1);
          std::memcpy(g_module_path + dir_length + 1, kModuleName, sizeof kModuleName);
        }
      }
    }
  }
  g_parent.store(parent);
  const int sig = SIGRTMIN + 2;
  g_parent_death_signal.store(sig);
  InstallOne(sig, /*restart=*/!g_defer.load());
  ::prctl(PR_SET_PDEATHSIG, sig);
  // A parent that ended before the request took effect sent nothing.
  if (::getppid() != parent) ::raise(sig);
}

void SignalCleanup::RemoveDirectoryOfOrphan() { RemoveOrphanDirectory(); }

int SignalCleanup::Add(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX) return -1;
  std::lock_guard lock(g_mutex);
  for (int i = 0; i < kMaxPaths; ++i) {
    Slot& slot = g_slots[i];
    if (slot.used.load(std::memory_order_relaxed)) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.used.store(true, std::memory_order_release);
    return i;
  }
  return -1;
}

void SignalCleanup::Remove(int slot) {
  if (slot < 0 || slot >= kMaxPaths) return;
  std::lock_guard lock(g_mutex);
  g_slots[slot].used.store(false, std::memory_order_release);
}

ScopedIgnoreStopSignals::ScopedIgnoreStopSignals() {
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &ignore, &saved_[i]);
  parent_death_signal_ = g_parent_death_signal.load();
  if (parent_death_signal_ != 0) ::sigaction(parent_death_signal_, &ignore, &saved_parent_death_);
}

ScopedIgnoreStopSignals::~ScopedIgnoreStopSignals() {
  for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &saved_[i], nullptr);
  if (parent_death_signal_ != 0) ::sigaction(parent_death_signal_, &saved_parent_death_, nullptr);
}

ScopedIgnoreInteractiveSignals::ScopedIgnoreInteractiveSignals() {
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &saved_int_);
  ::sigaction(SIGQUIT, &ignore, &saved_quit_);
}

ScopedIgnoreInteractiveSignals::~ScopedIgnoreInteractiveSignals() {
  ::sigaction(SIGINT, &saved_int_, nullptr);
  ::sigaction(SIGQUIT, &saved_quit_, nullptr);
}

}  // namespace tarvenix
