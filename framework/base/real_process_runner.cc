#include "framework/base/real_process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "common/file_util.h"
#include "common/scoped_fd.h"

extern char** environ;

namespace tarvenix {
namespace {

class SpawnAttributes {
 public:
  SpawnAttributes() { ok_ = ::posix_spawnattr_init(&attr_) == 0; }
  ~SpawnAttributes() {
    if (ok_) ::posix_spawnattr_destroy(&attr_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attr_; }
  bool ok() const { return ok_; }

 private:
  posix_spawnattr_t attr_;
  bool ok_ = false;
};

class SpawnFileActions {
 public:
  SpawnFileActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
  ~SpawnFileActions() {
    if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }
  bool ok() const { return ok_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ok_ = false;
};

int WaitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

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
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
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
  if (argv.empty() || argv[0].empty()) {
    result.error = "no program to run";
    return result;
  }
  const bool capture = options.capture_output && options.wait;

  ScopedFd out_read, out_write, err_read, err_write;
  if (capture) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) {
      result.error = "pipe: " + ErrnoText(errno);
      return result;
    }
    out_read.Reset(p[0]);
    out_write.Reset(p[1]);
    if (::pipe2(p, O_CLOEXEC) != 0) {
      result.error = "pipe: " + ErrnoText(errno);
      return result;
    }
    err_read.Reset(p[0]);
    err_write.Reset(p[1]);
  }

  SpawnAttributes attr;
  SpawnFileActions actions;
  if (!attr.ok() || !actions.ok()) {
    result.error = "cannot prepare to start " + argv[0];
    return result;
  }
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD}) sigaddset(&defaults, sig);
  sigemptyset(&empty);
  ::posix_spawnattr_setsigdefault(attr.get(), &defaults);
  ::posix_spawnattr_setsigmask(attr.get(), &empty);
  ::posix_spawnattr_setflags(attr.get(), POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  if (capture) {
    ::posix_spawn_file_actions_adddup2(actions.get(), out_write.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(actions.get(), err_write.get(), STDERR_FILENO);
  }
  // Descriptors the installer inherited without close-on-exec (or a library
  // opened so) are none of the program's business.
  ::posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);
  if (!options.cwd.empty()) {
    ::posix_spawn_file_actions_addchdir_np(actions.get(), options.cwd.c_str());
  }

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = 0;
  bool has_slash = argv[0].find('/') != std::string::npos;
  int rc = has_slash
               ? ::posix_spawn(&pid, args[0], actions.get(), attr.get(), args.data(), environ)
               : ::posix_spawnp(&pid, args[0], actions.get(), attr.get(), args.data(), environ);
  if (rc != 0) {
    result.error = "cannot start " + argv[0] + ": " + ErrnoText(rc);
    if (!options.cwd.empty()) result.error += " (in " + options.cwd + ")";
    return result;
  }
  result.started = true;

  if (!options.wait) {
    std::thread([pid] { WaitForExit(pid); }).detach();
    result.exit_code = 0;
    return result;
  }
  if (capture) {
    // Our copies of the write ends must go, or the reads never see the end.
    out_write.Reset();
    err_write.Reset();
    Drain(out_read.get(), err_read.get(), &result.out, &result.err);
  }
  result.exit_code = WaitForExit(pid);
  if (result.exit_code < 0) result.error = "lost track of " + argv[0];
  return result;
}

}  // namespace tarvenix
