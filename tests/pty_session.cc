/*
 * Runs a program under forkpty and gathers its terminal output in one growing transcript. Expect
 * and Wait both read through ReadSome, the one place that takes bytes from the master side, so
 * output moves only while one of them is running. Expect searches onward from its last match. Wait
 * stores the exit status, and that stored value also tells the destructor that the child has been
 * reaped and must not be killed.
 */
#include "tests/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/file_util.h"

namespace tarvenix::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Follows the shell's convention: exit code 3 gives 3, death by SIGKILL (9) gives 137.
int StatusOf(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

}  // namespace

std::unique_ptr<PtySession> PtySession::Start(const std::vector<std::string>& argv,
                                              const Options& options, std::string* err) {
  if (argv.empty()) {
    *err = "no program to start";
    return nullptr;
  }
  // Everything the child needs is prepared before the fork: only
  // async-signal-safe calls may follow it.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::map<std::string, std::string> env_map;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    size_t eq = entry.find('=');
    if (eq != std::string::npos) env_map[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : options.env) {
    if (value) {
      env_map[name] = *value;
    } else {
      env_map.erase(name);
    }
  }
  // Set after the caller's variables, so it wins over a TERM in `options.env`.
  env_map["TERM"] = "xterm";
  std::vector<std::string> env_strings;
  for (const auto& [name, value] : env_map) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  // These pointers reach into `env_strings`, which must not grow from here on, since growing could
  // move the strings.
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  struct winsize size = {};
  size.ws_row = 40;
  size.ws_col = options.columns;
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    *err = "forkpty: " + ErrnoText(errno);
    return nullptr;
  }
  if (pid == 0) {
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  return std::unique_ptr<PtySession>(new PtySession(pid, ScopedFd(master)));
}

PtySession::~PtySession() {
  if (!status_) {
    ::kill(pid_, SIGKILL);
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
  }
}

bool PtySession::ReadSome(std::chrono::milliseconds wait) {
  struct pollfd pfd = {master_.get(), POLLIN, 0};
  int ready = ::poll(&pfd, 1, static_cast<int>(wait.count()));
  // A timeout or an interrupted poll still counts as open; the caller's own deadline ends the
  // waiting.
  if (ready <= 0) return ready == 0 || errno == EINTR;
  char buf[4096];
  ssize_t n = ::read(master_.get(), buf, sizeof buf);
  if (n <= 0) return n < 0 && errno == EINTR;  // EIO: the child side is closed
  for (ssize_t i = 0; i < n; ++i) {
    char c = buf[i];
    // A CR is held back until the next byte shows whether it belongs to a CR LF: "a\r\nb" becomes
    // "a\nb", while "a\rb" keeps its CR. The flag is a member so that a pair split between two
    // reads is joined too.
    if (pending_cr_ && c != '\n') transcript_ += '\r';
    pending_cr_ = c == '\r';
    if (!pending_cr_) transcript_ += c;
  }
  return true;
}

bool PtySession::Expect(const std::string& text, std::chrono::seconds timeout) {
  const Clock::time_point end = Clock::now() + timeout;
  while (true) {
    size_t at = transcript_.find(text, matched_);
    if (at != std::string::npos) {
      matched_ = at + text.size();
      return true;
    }
    // Checked after the search, so text already in the transcript is found even with a zero
    // timeout.
    if (Clock::now() >= end) return false;
    if (!ReadSome(std::chrono::milliseconds(200))) {
      // The terminal closed: whatever was printed is in; one last look.
      at = transcript_.find(text, matched_);
      if (at == std::string::npos) return false;
      matched_ = at + text.size();
      return true;
    }
  }
}

void PtySession::Send(const std::string& bytes) {
  (void)WriteAll(master_.get(), bytes.data(), bytes.size());
}

void PtySession::SendLine(const std::string& line) { Send(line + "\r"); }

int PtySession::Wait(std::chrono::seconds timeout) {
  const Clock::time_point end = Clock::now() + timeout;
  while (!status_) {
    bool open = ReadSome(std::chrono::milliseconds(100));
    int raw = 0;
    pid_t done = ::waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      // Drain what the program printed last.
      while (ReadSome(std::chrono::milliseconds(50)) && transcript_.size() < (64u << 20)) {
        // ReadSome also returns true when nothing came, so this second poll is what ends the drain
        // if another process still holds the terminal open.
        struct pollfd pfd = {master_.get(), POLLIN, 0};
        if (::poll(&pfd, 1, 0) <= 0) break;
      }
      status_ = StatusOf(raw);
      break;
    }
    if (Clock::now() >= end) return -1;
    // With the terminal closed ReadSome returns at once, and without this pause the loop would
    // spin until the child can be reaped.
    if (!open) ::usleep(20000);
  }
  return *status_;
}

}  // namespace tarvenix::e2e
