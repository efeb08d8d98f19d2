// The installation directory as users and mistakes name it, through the real
// chain: a path that leaves a missing directory by "..", a directory that is
// not an earlier installation of the product, and paths typed relative to
// where the user stands. Whatever the mode, the directory that is checked is
// the one installed into and recorded, and a refused one is left as it was.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "panels/target_page_test_support.h"
#include "tests/answer_files.h"
#include "tests/installed_tree.h"
#include "tests/installer_user.h"

namespace tarvenix::e2e {
namespace {

using test::Exists;
using test::ProcessResult;
using test::TreeOf;

constexpr char kForeignText[] =
    "Invalid installation directory, directory is not a previous Tarvenix installation and is not "
    "empty";

// The first line of the installation log in the uninstaller: the directory
// that uninstalling removes.
std::string RecordedDirectory(const InstallerUser& user, const std::string& dir) {
  ProcessResult log =
      user.Run({"unzip", "-p", dir + "/Uninstaller/uninstaller.jar", "install.log"});
  EXPECT_EQ(log.exit_code, 0) << Describe(log);
  return log.out.substr(0, log.out.find('\n'));
}

enum class Mode { kProperties, kAnswerFile };

// Runs the installer unattended into `install_path`, as written, in `mode`.
ProcessResult InstallInto(const InstallerUser& user, Mode mode, const std::string& install_path) {
  if (mode == Mode::kProperties) {
    const std::string properties = user.Scratch("install.properties");
    test::WriteFile(properties, "INSTALL_PATH=" + install_path + "\n");
    return user.RunInstaller({"-options", properties});
  }
  const std::string answers = user.Scratch("answers.xml");
  test::WriteFile(answers, FullAnswerFile(install_path));
  return user.RunInstaller({answers});
}

// Directories holding the user's own files, however the path reaches them,
// are refused in every unattended mode with status 1 and left exactly as they
// were: no product file, no uninstaller that would later delete them.
TEST(InstallPathSafetyTest, TheUsersFilesAreNeverInstalledOver) {
  InstallerUser user;
  const struct {
    const char* label;
    std::vector<std::string> files;
    const char* tail;  // appended to the directory in the installation path
  } cases[] = {
      {"a missing directory and back", {"notes.txt", "photos/a.jpg"}, "/missing/.."},
      {"dots and a missing directory", {"notes.txt", "photos/a.jpg"}, "/./missing/../."},
      {"the directory itself", {"notes.txt", "photos/a.jpg"}, ""},
      // The user's own directory that happens to hold the product's marker
      // file, without the product's installation record.
      {"the marker without a record", {"plugins/filemanager.jar", "thesis.odt"}, ""},
  };
  for (Mode mode : {Mode::kProperties, Mode::kAnswerFile}) {
    for (const auto& c : cases) {
      const std::string label =
          std::string(mode == Mode::kProperties ? "properties, " : "answer file, ") + c.label;
      SCOPED_TRACE(label);
      const std::string mine = user.Scratch(label);
      test::MakeTree(mine, c.files);
      const std::set<std::string> before = TreeOf(mine);
      ProcessResult r = InstallInto(user, mode, mine + c.tail);
      EXPECT_EQ(r.exit_code, 1) << Describe(r);
      EXPECT_NE(r.err.find(kForeignText), std::string::npos) << r.err;
      EXPECT_EQ(r.out.find("[ Unpacking finished ]"), std::string::npos) << r.out;
      EXPECT_EQ(TreeOf(mine), before);
      EXPECT_FALSE(Exists(user.MenuEntryPath()));
    }
  }
}

// A path through a missing directory that is accepted installs into the
// directory it resolves to, and the uninstaller records that directory.
TEST(InstallPathSafetyTest, TheResolvedDirectoryIsInstalledIntoAndRecorded) {
  InstallerUser user;
  const std::string dir = user.Scratch("Apps/Tarvenix");
  ProcessResult r = InstallInto(user, Mode::kAnswerFile, user.Scratch("Apps/missing/../Tarvenix"));
  ASSERT_EQ(r.exit_code, 0) << Describe(r);
  EXPECT_EQ(InstallationFaults(dir), std::vector<std::string>{});
  EXPECT_EQ(RecordedDirectory(user, dir), dir);
  EXPECT_FALSE(Exists(user.Scratch("Apps/missing")));
}

// The launcher moves to the installer's directory; every file and directory
// the user names relative to where they stand is still taken from there, and
// the installation records absolute paths.
TEST(InstallPathSafetyTest, RelativePathsCountFromWhereTheUserStands) {
  InstallerUser user;
  // The user's directory holds an answer file, a defaults file, and names a
  // log file and an installation directory, all relative.
  test::WriteFile(user.Scratch("answers.xml"), FullAnswerFile("Relative Install"));
  test::WriteFile(user.Scratch("defaults.properties"), "FROM_DEFAULTS=yes\n");
  ProcessResult r = user.RunInstaller(
      {"-defaults-file", "defaults.properties", "-logfile", "install.log", "answers.xml"});
  ASSERT_EQ(r.exit_code, 0) << Describe(r);
  const std::string dir = user.Scratch("Relative Install");
  EXPECT_EQ(InstallationFaults(dir), std::vector<std::string>{});
  EXPECT_EQ(RecordedDirectory(user, dir), dir);
  EXPECT_TRUE(Exists(user.Scratch("install.log")));

  // A properties file and a template named relative to the user's directory.
  test::WriteFile(user.Scratch("options.properties"), "INSTALL_PATH=Relative Install\n");
  ProcessResult again = user.RunInstaller({"-options", "options.properties"});
  EXPECT_EQ(again.exit_code, 0) << Describe(again);
  EXPECT_EQ(InstallationFaults(dir, /*uninstaller_entry=*/false), std::vector<std::string>{});
  EXPECT_EQ(RecordedDirectory(user, dir), dir);

  // The runtime's INSTALL_PATH, relative and through a missing directory.
  const std::string from_runtime = user.Scratch("FromRuntime");
  ProcessResult system =
      user.RunInstaller({"-options-system"}, {"-DINSTALL_PATH=missing/../FromRuntime"});
  EXPECT_EQ(system.exit_code, 0) << Describe(system);
  EXPECT_EQ(InstallationFaults(from_runtime, /*uninstaller_entry=*/false),
            std::vector<std::string>{});
  EXPECT_EQ(RecordedDirectory(user, from_runtime), from_runtime);
  EXPECT_FALSE(Exists(user.Scratch("missing")));

  ProcessResult tmpl = user.RunInstaller({"-options-template", "template.properties"});
  EXPECT_EQ(tmpl.exit_code, 0) << Describe(tmpl);
  EXPECT_NE(test::ReadFile(user.Scratch("template.properties")).find("INSTALL_PATH="),
            std::string::npos);
}

}  // namespace
}  // namespace tarvenix::e2e
