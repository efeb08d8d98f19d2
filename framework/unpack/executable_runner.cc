/*
 * Takes a pack's executables one at a time through filtering, variable substitution, chmod, an
 * optional run and hand-over to the uninstall data. Run calls Handle for each entry and stops at
 * the first false; Handle leaves the verdict on a non-zero status to HandleFailure, which turns
 * the entry's failure policy into continue or stop. What earlier entries did is not undone when a
 * later one fails.
 */
#include "framework/unpack/executable_runner.h"

#include <unistd.h>

#include <cstdio>

#include "framework/base/unpacker_os_match.h"

namespace tarvenix {
namespace {

constexpr char kChmod[] = "/bin/chmod";

}  // namespace

ExecutableRunner::ExecutableRunner(Context context) : context_(std::move(context)) {}

void ExecutableRunner::Log(const std::string& line) const {
  if (context_.log) {
    context_.log(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

std::vector<std::string> ExecutableRunner::CommandLine(
    const ExecutableFileRecord& executable) const {
  std::vector<std::string> argv;
  const std::string path = executable.path.value_or("");
  if (executable.type == kExecutableTypeJar) {
    argv.push_back(context_.java_home + "/bin/java");
    if (executable.main_class) {
      argv.insert(argv.end(), {"-cp", path, *executable.main_class});
    } else {
      argv.insert(argv.end(), {"-jar", path});
    }
  } else {
    argv.push_back(path);
  }
  argv.insert(argv.end(), executable.arg_list.begin(), executable.arg_list.end());
  return argv;
}

bool ExecutableRunner::HandleFailure(const ExecutableFileRecord& executable,
                                     const ProcessRunner::Result& result) {
  // One non-empty stream is enough to use both, so with only stderr filled the text begins with a
  // newline.
  std::string text = result.out.empty() && result.err.empty()
                         ? "Failed to execute " + executable.path.value_or("") + "."
                         : result.out + "\n" + result.err;
  const std::string title = "File execution returned " + std::to_string(result.exit_code);
  switch (executable.on_failure) {
    case kOnFailureAbort:
      context_.prompt->Message(Prompt::Type::kError, title, text);
      return false;
    case kOnFailureWarn:
      context_.prompt->Message(Prompt::Type::kWarning, title, text);
      return true;
    case kOnFailureAsk:
      // Going on without a program that failed is the user's call; an
      // unanswered question must not decide it.
      return context_.prompt->Confirm(Prompt::Type::kQuestion, "Execution Failed",
                                      text + "\nContinue Installation?", Prompt::Options::kYesNo,
                                      Prompt::Answer::kNo) == Prompt::Answer::kYes;
    case kOnFailureIgnore:
      return true;
    default:
      // An unknown policy is treated as the strictest one.
      context_.prompt->Message(Prompt::Type::kError, title, text);
      return false;
  }
}

bool ExecutableRunner::Handle(const ExecutableFileRecord& entry) {
  // With no condition callback set, a named condition counts as unmet. A skipped entry returns
  // true so that the rest of the pack goes on.
  if (entry.condition && !(context_.condition && context_.condition(*entry.condition))) {
    return true;
  }
  if (!OsConstraintsMatch(entry.os_list, *context_.properties)) return true;

  // Substitution works on a copy, leaving the caller's record with its variables. The path always
  // holds a value from here on, though it may be empty.
  ExecutableFileRecord executable = entry;
  executable.path = context_.variables->Replace(entry.path.value_or(""));
  for (std::string& arg : executable.arg_list) arg = context_.variables->Replace(arg);
  const std::string& path = *executable.path;

  // Not tied to the stage, so a BIN entry kept for uninstallation gets its execute bit now as
  // well.
  if (executable.type == kExecutableTypeBin && !context_.properties->IsWindows()) {
    ProcessRunner::Result chmod = context_.runner->Run({kChmod, "a+x", path}, {});
    if (!chmod.started || chmod.exit_code != 0) {
      if (!chmod.error.empty()) Log(chmod.error);
      context_.prompt->Message(Prompt::Type::kWarning, "file execution error",
                               std::string("Error executing \n") + kChmod + " a+x " + path);
      return false;
    }
  }

  if (executable.execution_stage == kExecutionStagePostInstall) {
    ProcessRunner::Options options;
    options.capture_output = true;
    ProcessRunner::Result result = context_.runner->Run(CommandLine(executable), options);
    if (!result.started) {
      if (!result.error.empty()) Log(result.error);
      // Forces the failure branch below, so a program that never started still goes through the
      // entry's onFailure policy.
      result.exit_code = -1;
    }
    if (result.exit_code != 0 && !HandleFailure(executable, result)) return false;
    // Reached after success or a tolerated failure; a run that stops the pack leaves its file in
    // place. Failing to delete is only logged and does not fail the pack.
    if (!executable.keep_file && ::access(path.c_str(), W_OK) == 0 && ::unlink(path.c_str()) != 0) {
      Log("Failed to delete " + path);
    }
  }

  if (executable.execution_stage == kExecutionStageUninstall) {
    context_.uninstall->AddExecutable(executable);
  }
  return true;
}

bool ExecutableRunner::Run(const std::vector<ExecutableFileRecord>& executables, std::string* err) {
  for (const ExecutableFileRecord& executable : executables) {
    if (!Handle(executable)) {
      *err = "File execution failed";
      return false;
    }
  }
  return true;
}

}  // namespace tarvenix
