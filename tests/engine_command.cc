/*
 * Assembles an argument vector but starts nothing: fixed options first, then the runtime
 * properties, then the caller's arguments. The runtime's release file is read anew for each
 * command, so the reported version follows the delivered runtime.
 */
#include "tests/engine_command.h"

#include "common/test_support.h"
#include "tests/installed_tree.h"

namespace tarvenix::e2e {

std::string RuntimeVersion() {
  for (const std::string& line : FileLines(test::DistPath("jre/release"))) {
    // The prefix is 14 characters and the closing quote one more: JAVA_VERSION="17.0.8" has 21, so
    // 6 are taken from index 14, giving 17.0.8.
    if (line.starts_with("JAVA_VERSION=\"")) return line.substr(14, line.size() - 15);
  }
  // With no such line, EngineCommand still passes "java.version=", with an empty value.
  return "";
}

std::vector<std::string> EngineCommand(const InstallerUser& user, const EngineSystem& system,
                                       const std::vector<std::string>& args) {
  std::vector<std::string> argv = {test::BinPath("tarvenix-engine"),
                                   "--mode",
                                   "install",
                                   "--archive",
                                   test::DistPath("Tarvenix-6.18.1-installer"),
                                   "--java-home",
                                   test::DistPath("jre")};
  const std::string properties[] = {"java.version=" + RuntimeVersion(),
                                    "sun.arch.data.model=64",
                                    "os.name=" + system.os_name,
                                    "os.arch=" + system.os_arch,
                                    "user.home=" + user.home(),
                                    "user.name=tester",
                                    "file.separator=" + system.file_separator};
  for (const std::string& property : properties) {
    argv.push_back("--property");
    argv.push_back(property);
  }
  // Added even when `args` is empty; every property pair must already stand before it.
  argv.push_back("--");
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace tarvenix::e2e
