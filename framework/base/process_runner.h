#ifndef FRAMEWORK_BASE_PROCESS_RUNNER_H_
#define FRAMEWORK_BASE_PROCESS_RUNNER_H_

#include <string>
#include <vector>

namespace tarvenix {

// Starts every external program of the installer (lsof, chmod, payload
// scripts, xdg-open, the Java runtime): an argument vector, never a shell, so
// no character of a path is ever interpreted.
class ProcessRunner {
 public:
  struct Options {
    std::string cwd;              // empty: the installer's working directory
    bool capture_output = false;  // collect stdout/stderr instead of passing them through
    bool wait = true;             // false: start and return at once (exit_code 0 when started)
  };
  struct Result {
    bool started = false;  // false: the program could not be started; `error` says why
    int exit_code = -1;    // exit status, or 128 + signal number
    std::string out;
    std::string err;
    std::string error;
  };

  virtual ~ProcessRunner() = default;
  virtual Result Run(const std::vector<std::string>& argv, const Options& options) = 0;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_BASE_PROCESS_RUNNER_H_
