#ifndef PANELS_WINDOWS_ENVIRONMENT_H_
#define PANELS_WINDOWS_ENVIRONMENT_H_

// Publishing the installation directory as the environment variable
// Tarvenix_PATH on Windows, where the system tool "setx" stores it in the
// registry for new processes.

#include <string>
#include <vector>

#include "framework/base/logger.h"
#include "framework/base/process_runner.h"

namespace tarvenix {

inline constexpr char kInstallPathEnvironmentVariable[] = "Tarvenix_PATH";

// The command that sets Tarvenix_PATH to `directory` ("/" turned into "\"):
// "setx" started directly, its arguments as they are, for every user of the
// machine ("/m") unless `for_current_user`. No command interpreter comes in
// between, so "&", "%" or "^" in a directory name stay part of the value.
std::vector<std::string> SetxCommand(const std::string& directory, bool for_current_user);

// Runs SetxCommand through `runner` and waits for it. When it cannot be
// started or ends unsuccessfully, the reason goes to the error stream and
// the warning "Failed to set environmnt variable" to `logger`; false then.
bool SetInstallPathWithSetx(ProcessRunner& runner, Logger& logger, const std::string& directory,
                            bool for_current_user);

}  // namespace tarvenix

#endif  // PANELS_WINDOWS_ENVIRONMENT_H_
