/*
 * Builds the setx argument list for an installation directory and runs it through the caller's
 * ProcessRunner, treating only a started process that ends with status 0 as success.
 */
#include "panels/windows_environment.h"

#include <algorithm>

#include "common/file_util.h"
#include "panels/finish_page.h"

namespace tarvenix {

std::vector<std::string> SetxCommand(const std::string& directory, bool for_current_user) {
  std::string value = directory;
  // Works on a copy, so the caller's string keeps its slashes: "C:/Apps/Tarvenix" is passed on as
  // "C:\Apps\Tarvenix".
  std::replace(value.begin(), value.end(), '/', '\\');
  std::vector<std::string> argv = {"setx", kInstallPathEnvironmentVariable, value};
  if (!for_current_user) argv.push_back("/m");
  return argv;
}

bool SetInstallPathWithSetx(ProcessRunner& runner, Logger& logger, const std::string& directory,
                            bool for_current_user) {
  const std::vector<std::string> argv = SetxCommand(directory, for_current_user);
  const ProcessRunner::Result result = runner.Run(argv, {});
  if (result.started && result.exit_code == 0) return true;
  // The exit status is reported only for a process that started; otherwise the runner's own error
  // text is the reason.
  PrintErrorLine(result.started ? "setx " + std::string(kInstallPathEnvironmentVariable) +
                                      " ended with status " + std::to_string(result.exit_code)
                                : "Cannot run setx: " + result.error);
  logger.Warning(kEnvironmentFailedText);
  return false;
}

}  // namespace tarvenix
