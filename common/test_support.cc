/*
 * Gives tests temporary directories, scoped environment changes, helpers that write, read and list
 * files and report errors as failures of the current test, and a way to run a program and collect
 * its output. RunProcess builds the child's environment, starts it through Spawn, feeds it the
 * input, then polls both output pipes until they close or the deadline passes, and last collects
 * the exit status. If the program could not be run, NotStarted makes up the result instead.
 */
#include "common/test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "common/file_util.h"
#include "common/scoped_fd.h"
#include "common/spawn.h"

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
  // An empty TMPDIR counts as unset, otherwise the directory would be made in the root. mkdtemp
  // replaces the X's in place, so it needs this writable string.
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
    // is_directory follows links, so without the second test chmod would change a directory
    // outside the tree. The chmod comes before the iterator moves on and tries to enter the
    // directory.
    if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
  }
  ::chmod(path.c_str(), 0700);
  std::filesystem::remove_all(path, ec);
}

void WriteFile(const std::string& path, const std::string& data, int mode) {
  std::error_code ec;
  // An error here is not reported by itself; it shows up as the failed write below.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string err;
  // The chmod that follows sets the exact mode, whatever the umask or the mode of a file that was
  // already there.
  if (!WriteStringToFile(path, data, &err, mode)) ADD_FAILURE() << err;
  ::chmod(path.c_str(), mode);
}

std::string ReadFile(const std::string& path) {
  std::string out, err;
  if (!ReadFileToString(path, &out, &err)) ADD_FAILURE() << err;
  return out;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) {
    ADD_FAILURE() << dir << ": cannot list: " << std::strerror(errno);
    return names;
  }
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// This process's environment with the test's changes.
std::vector<std::string> ChildEnvironment(const ProcessOptions& options) {
  std::vector<std::string> env;
  if (!options.clear_env) {
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      std::string name = entry.substr(0, entry.find('='));
      // Variables named in `options.env` are left out here even when they get a new value, so no
      // name appears twice. With HOME and PATH inherited, and PATH -> nullopt and A -> "1" asked
      // for, the result is HOME and "A=1".
      if (options.env.count(name) == 0) env.push_back(entry);
    }
  }
  for (const auto& [name, value] : options.env) {
    if (value) env.push_back(name + "=" + *value);
  }
  return env;
}

// On a directory X_OK asks for the right to search it, which is what chdir needs.
bool CanEnter(const std::string& dir) {
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(dir.c_str(), X_OK) == 0;
}

// A program that cannot be run ends the way a shell reports it: 126 when its
// working directory cannot be entered, otherwise 127 and the reason.
ProcessResult NotStarted(const std::vector<std::string>& argv, const ProcessOptions& options,
                         int start_errno) {
  ProcessResult result;
  // A missing directory and a missing program both arrive as ENOENT, so the directory is tested
  // again to tell them apart.
  if (!options.cwd.empty() && !CanEnter(options.cwd)) {
    result.exit_code = 126;
    return result;
  }
  result.exit_code = 127;
  result.err = "exec " + argv[0] + ": " + std::strerror(start_errno) + "\n";
  return result;
}

}  // namespace

std::string Describe(const ProcessResult& r) {
  return "exit " + std::to_string(r.exit_code) + "\n--- stdout\n" + r.out + "--- stderr\n" + r.err;
}

std::vector<std::string> ErrLines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("Picked up JAVA_TOOL_OPTIONS")) lines.push_back(line);
  }
  return lines;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  ProcessResult result;
  SpawnRequest request;
  request.argv = argv;
  request.env = ChildEnvironment(options);
  request.cwd = options.cwd;
  request.stdin_setup = options.input ? StreamSetup::kPipe : StreamSetup::kNull;
  request.stdout_setup = StreamSetup::kPipe;
  request.stderr_setup = StreamSetup::kPipe;
  // An ignored signal stays ignored across exec, and this function ignores SIGPIPE itself when
  // there is input; programs started later would inherit that.
  request.default_signals = {SIGPIPE};
  SpawnedProcess child = Spawn(request);
  if (!child.started()) {
    // Without an error number the preparation failed, not the program, so the test fails and
    // exit_code stays -1.
    if (child.start_errno != 0) return NotStarted(argv, options, child.start_errno);
    ADD_FAILURE() << child.error;
    return result;
  }
  if (options.input) {
    ::signal(SIGPIPE, SIG_IGN);
    // The result is dropped on purpose: a program may end without reading its input, and with
    // SIGPIPE ignored the write then fails instead of killing the test.
    WriteAll(child.stdin_write.get(), options.input->data(), options.input->size());
  }
  // Gives the program the end of its input; does nothing when stdin is /dev/null.
  child.stdin_write.Reset();

  ScopedFd out_r = std::move(child.stdout_read);
  ScopedFd err_r = std::move(child.stderr_read);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  bool timed_out = false;
  char buf[65536];
  // Runs until both streams end, not until the program exits, so a descendant that still holds a
  // pipe keeps it going.
  while (out_r.valid() || err_r.valid()) {
    pollfd fds[2];
    int n = 0;
    if (out_r.valid()) fds[n++] = {out_r.get(), POLLIN, 0};
    if (err_r.valid()) fds[n++] = {err_r.get(), POLLIN, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    // The time left is worked out anew on each pass, so steady output cannot push the deadline
    // back.
    if (left <= 0) {
      timed_out = true;
      ::kill(child.pid, SIGKILL);
      break;
    }
    // After an interrupted poll the revents are still 0, so the loop below skips every entry and
    // polling resumes.
    if (::poll(fds, n, static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      // A closed pipe may report POLLHUP without POLLIN; it must still be read, as the read
      // returning 0 is what closes the stream here.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      // The index cannot tell the streams apart: once stdout has ended, stderr moves to fds[0].
      bool is_out = out_r.valid() && fds[i].fd == out_r.get();
      if (got <= 0) {
        (is_out ? out_r : err_r).Reset();
      } else {
        (is_out ? result.out : result.err).append(buf, static_cast<size_t>(got));
      }
    }
  }
  result.exit_code = WaitForExit(child.pid);
  if (timed_out)
    ADD_FAILURE() << "timed out after " << options.timeout_seconds << " s: " << argv[0];
  return result;
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // Copied because changing the environment may invalidate getenv's pointer. A variable that was
  // unset leaves before_ without a value and is unset again at the end, while an empty one is
  // restored as empty.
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
