#ifndef TESTS_ENGINE_COMMAND_H_
#define TESTS_ENGINE_COMMAND_H_

// The engine started directly, as the bootstrap starts it, for tests that
// need its own exit status or a system other than this one.

#include <string>
#include <vector>

#include "tests/installer_user.h"

namespace tarvenix::e2e {

// The system the runtime properties describe to the engine.
struct EngineSystem {
  std::string os_name = "Linux";
  std::string os_arch = "amd64";
  std::string file_separator = "/";
};

// The delivered runtime's version, as build/dist/jre/release states it.
std::string RuntimeVersion();

// The command line of an installation by `user` from the installer file and
// runtime of build/dist on `system`, `args` after "--". A real runtime
// refuses to start processes under a foreign "os.name", so none is between.
std::vector<std::string> EngineCommand(const InstallerUser& user, const EngineSystem& system,
                                       const std::vector<std::string>& args = {});

}  // namespace tarvenix::e2e

#endif  // TESTS_ENGINE_COMMAND_H_
