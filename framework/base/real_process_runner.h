#ifndef FRAMEWORK_BASE_REAL_PROCESS_RUNNER_H_
#define FRAMEWORK_BASE_REAL_PROCESS_RUNNER_H_

#include "framework/base/process_runner.h"

namespace tarvenix {

// Starts programs with posix_spawn: argv[0] is a path, or a name looked up in
// PATH; the arguments go to the program exactly as given, no shell between.
// The child gets the installer's environment and standard input, the default
// action for every signal the installer may ignore or catch, an empty signal
// mask, and no descriptor of the installer beyond 0, 1 and 2.
//
// With capture_output its standard output and error are collected through
// pipes (read together, so neither can fill up and stall it); otherwise they
// are the installer's own. With wait false the call returns once the program
// has started, output always passing through, and a thread of the runner
// reaps it when it ends. Interrupted system calls are resumed throughout.
class RealProcessRunner : public ProcessRunner {
 public:
  Result Run(const std::vector<std::string>& argv, const Options& options) override;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_BASE_REAL_PROCESS_RUNNER_H_
