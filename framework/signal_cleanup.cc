#include "framework/signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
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

void OnTerminatingSignal(int sig) {
  int saved_errno = errno;
  for (Slot& slot : g_slots) {
    if (slot.used.load(std::memory_order_acquire)) ::unlink(slot.path);
  }
  // SA_RESETHAND restored the default action; the signal raised here is
  // delivered when the handler returns and ends the process with it.
  ::raise(sig);
  errno = saved_errno;
}

void InstallOne(int sig) {
  struct sigaction old;
  if (::sigaction(sig, nullptr, &old) != 0) return;
  if (old.sa_handler == SIG_IGN) return;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnTerminatingSignal;
  sigemptyset(&action.sa_mask);
  // Block the other terminating signals while unlinking, so a second signal
  // cannot end the process half way through.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  ::sigaction(sig, &action, nullptr);
}

}  // namespace

void SignalCleanup::InstallHandlers() {
  std::call_once(g_install_once, [] {
    InstallOne(SIGINT);
    InstallOne(SIGTERM);
    InstallOne(SIGHUP);
  });
}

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
