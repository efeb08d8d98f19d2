#ifndef TESTS_INSTALLER_USER_H_
#define TESTS_INSTALLER_USER_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "tests/pty_session.h"

namespace tarvenix::e2e {

// A user of the installer with an account of their own for one test: a home
// directory that the installer, its runtime (as user.home) and the installed
// product all see, and a temporary directory of their own, so that tests
// running side by side never meet in a lock file or a menu entry.
class InstallerUser {
 public:
  InstallerUser();

  const std::string& home() const { return home_; }
  const std::string& tmp() const { return tmp_; }
  // A path under the user's scratch space (outside the home directory).
  std::string Scratch(const std::string& relative) const {
    return dir_.Path("scratch/" + relative);
  }

  // The environment of the user's processes; `java_options` are added to the
  // runtime's options (e.g. "-DINSTALL_PATH=/x").
  std::map<std::string, std::optional<std::string>> Env(
      const std::vector<std::string>& java_options = {}) const;

  // Runs build/dist/Tarvenix-6.18.1-installer with `args` from the scratch
  // directory, input fed to its standard input (none: /dev/null).
  test::ProcessResult RunInstaller(const std::vector<std::string>& args,
                                   const std::vector<std::string>& java_options = {},
                                   std::optional<std::string> input = std::nullopt) const;
  // The same on a pseudo-terminal, to be driven by the caller.
  std::unique_ptr<PtySession> StartInstallerOnTerminal(const std::vector<std::string>& args,
                                                       std::string* err) const;
  // Runs any program as this user.
  test::ProcessResult Run(const std::vector<std::string>& argv,
                          const std::vector<std::string>& java_options = {}) const;

  // The keys of one node of the user's Java preferences ("/com/bv/..."),
  // read as a Java runtime stores them; empty when the node does not exist.
  std::map<std::string, std::string> Preferences(const std::string& node) const;

  // The product's menu entry that the installation adds.
  std::string MenuEntryPath() const;

 private:
  test::TempDir dir_;
  std::string home_;
  std::string tmp_;
};

}  // namespace tarvenix::e2e

#endif  // TESTS_INSTALLER_USER_H_
