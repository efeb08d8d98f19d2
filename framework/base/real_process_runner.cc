/*
 * Spawns a child from an argument vector, then either leaves it to a detached thread or collects
 * its output and waits for it. Captured pipes are drained to their end before the wait, because a
 * child blocked on a full pipe would never exit. A failed start returns early with `error` set and
 * exit_code still -1.
 */
#include "framework/base/real_process_runner.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "common/spawn.h"

namespace tarvenix {
namespace {

// Reads both pipes until each reaches its end.
void Drain(int out_fd, int err_fd, std::string* out, std::string* err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {out, err};
  int open_count = 2;
  char buf[65536];
  while (open_count > 0) {
    int n = ::poll(fds, 2, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, not just POLLIN: a closed pipe may report only a hang-up, and
      // the read then returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        // poll skips negative descriptors, so a finished stream no longer wakes the loop while the
        // other goes on.
        fds[i].fd = -1;
        --open_count;
        continue;
      }
      sinks[i]->append(buf, static_cast<size_t>(got));
    }
  }
}

}  // namespace

ProcessRunner::Result RealProcessRunner::Run(const std::vector<std::string>& argv,
                                             const Options& options) {
  Result result;
  // Without waiting nobody would read the pipes, so capture is dropped.
  const bool capture = options.capture_output && options.wait;
  SpawnRequest request;
  request.argv = argv;
  request.cwd = options.cwd;
  if (capture) {
    request.stdout_setup = StreamSetup::kPipe;
    request.stderr_setup = StreamSetup::kPipe;
  }
  request.default_signals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD};
  request.clear_signal_mask = true;
  request.close_other_descriptors = true;
  SpawnedProcess child = Spawn(request);
  if (!child.started()) {
    result.error = child.error;
    return result;
  }
  result.started = true;

  if (!options.wait) {
    // The pid is copied because `child` is gone once Run returns.
    std::thread([pid = child.pid] { WaitForExit(pid); }).detach();
    result.exit_code = 0;
    return result;
  }
  if (capture) {
    Drain(child.stdout_read.get(), child.stderr_read.get(), &result.out, &result.err);
  }
  result.exit_code = WaitForExit(child.pid);
  if (result.exit_code < 0) result.error = "lost track of " + argv[0];
  return result;
}

}  // namespace tarvenix
