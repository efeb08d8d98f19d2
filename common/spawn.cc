/*
 * Starts programs through posix_spawn and waits for them to end. Spawn gathers what the child must
 * do before it runs the program into file actions and attributes, and StartProgram then chooses
 * the environment and how the program is looked up. The child performs file actions in the order
 * they were added, so the order of the steps in Spawn matters. The program's pipe ends are locals
 * of Spawn and close when it returns, while the caller's ends leave in the result.
 */
#include "common/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "common/file_util.h"

extern char** environ;

namespace tarvenix {
namespace {

// Destroys the attributes only if their initialisation succeeded. Copying is off because two
// copies would destroy the same object.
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

// Connects descriptor `target` (0, 1 or 2) of the program as `setup` asks.
// For a pipe, `program_end` must stay open until the program has started.
bool ConnectStream(StreamSetup setup, int target, SpawnFileActions& actions, ScopedFd* program_end,
                   ScopedFd* caller_end, std::string* error) {
  switch (setup) {
    case StreamSetup::kInherit:
      return true;
    case StreamSetup::kNull:
      ::posix_spawn_file_actions_addopen(actions.get(), target, "/dev/null",
                                         target == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
      return true;
    case StreamSetup::kPipe: {
      int p[2];
      // Close-on-exec keeps the pipe's original descriptors out of the program; a stray copy of
      // the caller's write end would stop its stdin from ever ending. The copy that dup2 makes at
      // `target` does not carry the flag.
      if (::pipe2(p, O_CLOEXEC) != 0) {
        *error = "pipe: " + ErrnoText(errno);
        return false;
      }
      const bool program_reads = target == STDIN_FILENO;
      program_end->Reset(p[program_reads ? 0 : 1]);
      caller_end->Reset(p[program_reads ? 1 : 0]);
      ::posix_spawn_file_actions_adddup2(actions.get(), program_end->get(), target);
      return true;
    }
  }
  return true;
}

void SetSignals(const SpawnRequest& request, SpawnAttributes& attr) {
  // A stored signal set has no effect without its flag. The flags are gathered and stored once at
  // the end, because setflags replaces the earlier value.
  short flags = 0;
  // Exec resets caught signals by itself but leaves ignored ones ignored, so those need this set.
  if (!request.default_signals.empty()) {
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : request.default_signals) sigaddset(&defaults, sig);
    ::posix_spawnattr_setsigdefault(attr.get(), &defaults);
    flags |= POSIX_SPAWN_SETSIGDEF;
  }
  if (request.clear_signal_mask) {
    sigset_t empty;
    sigemptyset(&empty);
    ::posix_spawnattr_setsigmask(attr.get(), &empty);
    flags |= POSIX_SPAWN_SETSIGMASK;
  }
  ::posix_spawnattr_setflags(attr.get(), flags);
}

// The C views of `strings`, ended by a null pointer; they live as long as
// `strings` does.
std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// The first PATH entry counts. "PATH=" without a value gives an empty string, which the search
// takes as the working directory; only an absent PATH gives the default.
std::string SearchPathOf(const std::vector<std::string>& env) {
  for (const std::string& entry : env) {
    if (entry.compare(0, 5, "PATH=") == 0) return entry.substr(5);
  }
  return "/bin:/usr/bin";
}

// Tries `name` in each directory of `search_path` in turn (an empty field is
// the working directory), going on past a directory that lacks it or denies
// it, as the C library's own search does. Returns 0 or the error number.
int SpawnFromSearchPath(pid_t* pid, const std::string& name, const std::string& search_path,
                        SpawnFileActions& actions, SpawnAttributes& attr, char* const* argv,
                        char* const* envp) {
  bool denied = false;
  for (size_t begin = 0;;) {
    const size_t end = search_path.find(':', begin);
    // "/a::/b" gives "/a", "" and "/b" in turn; without a further colon the rest of the string is
    // taken.
    const std::string dir = search_path.substr(begin, end == std::string::npos ? end : end - begin);
    const std::string candidate = dir.empty() ? name : dir + "/" + name;
    // The child has already changed to the request's `cwd` when it tries a relative candidate, so
    // that is where the candidate is looked for.
    const int rc = ::posix_spawn(pid, candidate.c_str(), actions.get(), attr.get(), argv, envp);
    switch (rc) {
      case 0:
        return 0;
      case EACCES:
        denied = true;
        break;
      case ENOENT:
      case ESTALE:
      case ENOTDIR:
      case ENODEV:
      case ETIMEDOUT:
        break;
      // Any other error, such as E2BIG for too long an argument list, ends the search at once.
      default:
        return rc;
    }
    // A denial outranks a later "not found": a copy denied in the first directory and missing from
    // the last gives EACCES, not ENOENT.
    if (end == std::string::npos) return denied ? EACCES : rc;
    begin = end + 1;
  }
}

// posix_spawnp searches the caller's PATH; a program given an environment of
// its own is looked up in that environment's PATH instead, as a shell started
// with that environment would.
int StartProgram(const SpawnRequest& request, SpawnFileActions& actions, SpawnAttributes& attr,
                 pid_t* pid) {
  const std::string& program = request.argv[0];
  std::vector<char*> args = Pointers(request.argv);
  // Must outlive the spawn call, as `envp` points into it. An environment that is given but empty
  // still yields the closing null pointer, so the program gets no variables rather than the
  // caller's.
  std::vector<char*> own_env;
  if (request.env) own_env = Pointers(*request.env);
  char* const* envp = request.env ? own_env.data() : environ;
  if (program.find('/') != std::string::npos) {
    return ::posix_spawn(pid, program.c_str(), actions.get(), attr.get(), args.data(), envp);
  }
  if (!request.env) {
    return ::posix_spawnp(pid, program.c_str(), actions.get(), attr.get(), args.data(), envp);
  }
  return SpawnFromSearchPath(pid, program, SearchPathOf(*request.env), actions, attr, args.data(),
                             envp);
}

}  // namespace

SpawnedProcess Spawn(const SpawnRequest& request) {
  SpawnedProcess process;
  if (request.argv.empty() || request.argv[0].empty()) {
    process.error = "no program to run";
    process.start_errno = ENOENT;
    return process;
  }
  const std::string& program = request.argv[0];
  SpawnAttributes attr;
  SpawnFileActions actions;
  // start_errno stays 0 here and when a pipe cannot be made, which tells callers that the
  // preparation failed and not the program.
  if (!attr.ok() || !actions.ok()) {
    process.error = "cannot prepare to start " + program;
    return process;
  }
  // These stay open past the start, for the child's dup2, and close on return. If this process
  // kept a write end, reading stdout_read or stderr_read would never reach the end.
  ScopedFd program_in, program_out, program_err;
  if (!ConnectStream(request.stdin_setup, STDIN_FILENO, actions, &program_in, &process.stdin_write,
                     &process.error) ||
      !ConnectStream(request.stdout_setup, STDOUT_FILENO, actions, &program_out,
                     &process.stdout_read, &process.error) ||
      !ConnectStream(request.stderr_setup, STDERR_FILENO, actions, &program_err,
                     &process.stderr_read, &process.error)) {
    return process;
  }
  // Has to follow the stream set-up: the pipe ends that dup2 copies from are usually numbered 3 or
  // higher and would already be closed.
  if (request.close_other_descriptors) {
    // Descriptors the caller inherited without close-on-exec (or a library
    // opened so) are none of the program's business.
    ::posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);
  }
  // Only the child changes directory, so a relative argv[0] containing a slash is resolved from
  // `cwd`, not from the caller's directory.
  if (!request.cwd.empty()) {
    ::posix_spawn_file_actions_addchdir_np(actions.get(), request.cwd.c_str());
  }
  SetSignals(request, attr);

  pid_t pid = 0;
  const int rc = StartProgram(request, actions, attr, &pid);
  // The posix_spawn functions return the error number instead of setting errno; a failed chdir
  // arrives here in the same way as a failed exec.
  if (rc != 0) {
    process.error = "cannot start " + program + ": " + ErrnoText(rc);
    if (!request.cwd.empty()) process.error += " (in " + request.cwd + ")";
    process.start_errno = rc;
    process.stdin_write.Reset();
    process.stdout_read.Reset();
    process.stderr_read.Reset();
    return process;
  }
  process.pid = pid;
  return process;
}

int WaitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program killed by SIGKILL, signal 9, gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace tarvenix
