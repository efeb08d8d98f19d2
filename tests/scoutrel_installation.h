#ifndef TESTS_SCOUTREL_INSTALLATION_H_
#define TESTS_SCOUTREL_INSTALLATION_H_

// The sibling product's installer, build/dist/Scoutrel-2.4.0-installer, as
// its users run it: the same engine with Scoutrel's listeners and its path
// and finish pages.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "tests/installer_user.h"
#include "tests/pty_session.h"

namespace tarvenix::e2e {

inline constexpr char kScoutrelInstaller[] = "Scoutrel-2.4.0-installer";
inline constexpr char kScoutrelForeignText[] =
    "Invalid installation directory, directory is not a previous Scoutrel installation and is "
    "not empty";
inline constexpr char kScoutrelEntryComment[] = "Comment=Start the Scoutrel uninstaller";
inline constexpr char kAnalyticsNode[] = "/com/bv/library/analyticscore";

// An answer file that passes the three pages and installs into `install_dir`.
std::string ScoutrelAnswerFile(const std::string& install_dir);

// Runs the installer as `user` with `args`, from the user's scratch
// directory.
test::ProcessResult RunScoutrelInstaller(const InstallerUser& user,
                                         const std::vector<std::string>& args);

// The same on a pseudo-terminal.
std::unique_ptr<PtySession> StartScoutrelOnTerminal(const InstallerUser& user,
                                                    const std::vector<std::string>& args,
                                                    std::string* err);

// What is wrong with `dir` as a complete Scoutrel installation, one line a
// fault: the payload's files (Scoutrel and the uninstall script executable),
// the copied runtime, the installation record, the uninstaller archive, and
// the uninstaller's desktop entry exactly when `uninstaller_entry`.
std::vector<std::string> ScoutrelInstallationFaults(const std::string& dir, bool uninstaller_entry);

}  // namespace tarvenix::e2e

#endif  // TESTS_SCOUTREL_INSTALLATION_H_
