#include "common/test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "common/file_util.h"
#include "common/scoped_fd.h"

extern char** environ;

namespace tarvenix::test {

std::string SourcePath(const std::string& relative) {
  return std::string(TARVENIX_SOURCE_DIR) + "/" + relative;
}
std::string BinPath(const std::string& name) { return std::string(TARVENIX_BIN_DIR) + "/" + name; }
std::string DistPath(const std::string& name) {
  return std::string(TARVENIX_DIST_DIR) + "/" + name;
}
std::string JdkPath(const std::string& relative) {
  return std::string(TARVENIX_JDK_HOME) + "/" + relative;
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/tarvenix-test-XXXXXX";
  if (::mkdtemp(templ.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp " << templ << ": " << std::strerror(errno);
  }
  path_ = templ;
}

TempDir::~TempDir() { RemoveTree(path_); }

std::string TempDir::Path(const std::string& relative) const { return path_ + "/" + relative; }

void RemoveTree(const std::string& path) {
  std::error_code ec;
  // Directories made read-only by a test would stop remove_all; open them up first.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
  }
  ::chmod(path.c_str(), 0700);
  std::filesystem::remove_all(path, ec);
}

void WriteFile(const std::string& path, const std::string& data, int mode) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string err;
  if (!WriteStringToFile(path, data, &err, mode)) ADD_FAILURE() << err;
  ::chmod(path.c_str(), mode);
}

std::string ReadFile(const std::string& path) {
  std::string out, err;
  if (!ReadFileToString(path, &out, &err)) ADD_FAILURE() << err;
  return out;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  ProcessResult result;
  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0 ||
      ::pipe2(in_pipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return result;
  }
  ScopedFd out_r(out_pipe[0]), out_w(out_pipe[1]);
  ScopedFd err_r(err_pipe[0]), err_w(err_pipe[1]);
  ScopedFd in_r(in_pipe[0]), in_w(in_pipe[1]);

  std::vector<std::string> env_storage;
  if (!options.clear_env) {
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      std::string name = entry.substr(0, entry.find('='));
      if (options.env.count(name) == 0) env_storage.push_back(entry);
    }
  }
  for (const auto& [name, value] : options.env) {
    if (value) env_storage.push_back(name + "=" + *value);
  }
  std::vector<char*> envp, args;
  for (auto& e : env_storage) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  for (auto& a : argv_copy) args.push_back(a.data());
  args.push_back(nullptr);

  // Everything written to stdout so far must not be duplicated by the child's copy.
  fflush(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return result;
  }
  if (pid == 0) {
    if (options.input) {
      ::dup2(in_r.get(), 0);
    } else {
      int devnull = ::open("/dev/null", O_RDONLY);
      ::dup2(devnull, 0);
    }
    ::dup2(out_w.get(), 1);
    ::dup2(err_w.get(), 2);
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) _exit(126);
    ::signal(SIGPIPE, SIG_DFL);
    environ = envp.data();
    ::execvp(args[0], args.data());
    std::string msg = std::string("exec ") + args[0] + ": " + std::strerror(errno) + "\n";
    (void)!::write(2, msg.data(), msg.size());
    _exit(127);
  }
  out_w.Reset();
  err_w.Reset();
  in_r.Reset();
  if (options.input) {
    ::signal(SIGPIPE, SIG_IGN);
    WriteAll(in_w.get(), options.input->data(), options.input->size());
  }
  in_w.Reset();

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  bool timed_out = false;
  char buf[65536];
  while (out_r.valid() || err_r.valid()) {
    pollfd fds[2];
    int n = 0;
    if (out_r.valid()) fds[n++] = {out_r.get(), POLLIN, 0};
    if (err_r.valid()) fds[n++] = {err_r.get(), POLLIN, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    if (::poll(fds, n, static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      bool is_out = out_r.valid() && fds[i].fd == out_r.get();
      if (got <= 0) {
        (is_out ? out_r : err_r).Reset();
      } else {
        (is_out ? result.out : result.err).append(buf, static_cast<size_t>(got));
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.exit_code = 128 + WTERMSIG(status);
  if (timed_out)
    ADD_FAILURE() << "timed out after " << options.timeout_seconds << " s: " << argv[0];
  return result;
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  if (const char* before = std::getenv(name_.c_str())) before_ = before;
  if (value) {
    ::setenv(name_.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (before_) {
    ::setenv(name_.c_str(), before_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

}  // namespace tarvenix::test
