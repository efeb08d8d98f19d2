#ifndef FRAMEWORK_UNPACK_EXECUTABLE_RUNNER_H_
#define FRAMEWORK_UNPACK_EXECUTABLE_RUNNER_H_

#include <string>
#include <vector>

#include "archive/executable_file_record.h"
#include "framework/base/process_runner.h"
#include "framework/base/system_properties.h"
#include "framework/base/variables.h"
#include "framework/console/prompt.h"
#include "framework/unpack/uninstall_data.h"
#include "framework/unpack/unpacker_environment.h"

namespace tarvenix {

// Handles the executables of one pack after its files are in place, in list
// order, until one fails:
//  1. an entry whose condition fails or whose osList does not match the system
//     is skipped; variables are replaced in its path and arguments;
//  2. off Windows, a BIN entry is made executable with "/bin/chmod a+x PATH";
//     when that fails the user is warned ("file execution error",
//     "Error executing \n/bin/chmod a+x PATH") and the pack fails;
//  3. a POSTINSTALL entry runs in the installer's working directory with its
//     output collected: BIN as the program itself, JAR as
//     JAVA_HOME/bin/java -cp ARCHIVE MAINCLASS (or -jar ARCHIVE without a
//     main class), then the arguments;
//  4. a run ending with a status other than 0 is handled by onFailure, the
//     text being stdout + "\n" + stderr, or "Failed to execute PATH." when
//     both are empty: ABORT shows an error titled "File execution returned
//     STATUS" and fails the pack; WARN shows a warning with that title and
//     goes on; IGNORE goes on; ASK asks "Execution Failed" with the text and
//     "\nContinue Installation?" (default no) and fails the pack on no;
//  5. a POSTINSTALL file with keepFile false is deleted when it is writable;
//  6. an UNINSTALL entry is handed to the uninstall data, path and arguments
//     already substituted.
// A program that cannot be started counts as status -1.
class ExecutableRunner {
 public:
  struct Context {
    const Variables* variables = nullptr;
    const SystemProperties* properties = nullptr;
    std::string java_home;  // the running runtime's home
    ProcessRunner* runner = nullptr;
    Prompt* prompt = nullptr;
    UninstallData* uninstall = nullptr;
    ConditionCheck condition;  // empty: no named condition holds
    LogSink log;
  };

  explicit ExecutableRunner(Context context);

  // False when the pack's executables ended in failure; the user has been
  // told. *err is then "File execution failed".
  bool Run(const std::vector<ExecutableFileRecord>& executables, std::string* err);

  // The command line of a POSTINSTALL entry whose path and arguments are
  // already substituted.
  std::vector<std::string> CommandLine(const ExecutableFileRecord& executable) const;

 private:
  bool Handle(const ExecutableFileRecord& entry);
  bool HandleFailure(const ExecutableFileRecord& executable, const ProcessRunner::Result& result);
  void Log(const std::string& line) const;

  Context context_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_UNPACK_EXECUTABLE_RUNNER_H_
