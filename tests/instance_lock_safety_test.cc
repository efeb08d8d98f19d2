// The single-instance lock through the real chain (launcher, runtime,
// bootstrap, engine): an installer and an uninstaller never run at once, and
// the relaunch of an installer whose name holds a parenthesis keeps what the
// user asked for.

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "tests/answer_files.h"
#include "tests/installed_tree.h"
#include "tests/installer_user.h"

namespace tarvenix::e2e {
namespace {

using test::Exists;
using test::ProcessResult;
using ::testing::HasSubstr;

constexpr char kWelcomeChoice[] = "Press 1 to continue, 2 to quit, 3 to redisplay";

ProcessResult InstallUnattended(const InstallerUser& user, const std::string& dir,
                                const std::string& answers_name) {
  const std::string answers = user.Scratch(answers_name);
  test::WriteFile(answers, FullAnswerFile(dir));
  return user.RunInstaller({answers});
}

// Whichever of the two comes second ends with one clear line and status 1,
// changing nothing; the first goes on as if alone.
TEST(InstanceLockSafetyTest, InstallerAndUninstallerExcludeEachOther) {
  InstallerUser user;
  const std::string dir = user.Scratch("Tarvenix");
  ProcessResult installed = InstallUnattended(user, dir, "first.xml");
  ASSERT_EQ(installed.exit_code, 0) << Describe(installed);
  const std::string uninstaller = dir + "/Uninstaller/uninstall.sh";

  {
    SCOPED_TRACE("an installer waiting on its first page, then the uninstaller");
    std::string err;
    std::unique_ptr<PtySession> installer = user.StartInstallerOnTerminal({"-console"}, &err);
    ASSERT_TRUE(installer) << err;
    ASSERT_TRUE(installer->Expect(kWelcomeChoice)) << installer->transcript();
    ProcessResult r = user.Run({uninstaller, "-f"});
    EXPECT_EQ(r.exit_code, 1) << Describe(r);
    EXPECT_THAT(r.err, HasSubstr("An installer of Tarvenix is running")) << Describe(r);
    EXPECT_EQ(InstallationFaults(dir, true), std::vector<std::string>{}) << "nothing deleted";
    installer->SendLine("2");
    EXPECT_EQ(installer->Wait(), 0) << installer->transcript();
  }
  {
    SCOPED_TRACE("the uninstaller waiting for its confirmation, then an installer");
    PtySession::Options options;
    options.cwd = user.Scratch("");
    options.env = user.Env();
    std::string err;
    std::unique_ptr<PtySession> uninstalling = PtySession::Start({uninstaller}, options, &err);
    ASSERT_TRUE(uninstalling) << err;
    ASSERT_TRUE(uninstalling->Expect("Uninstall the installation in " + dir + "?"))
        << uninstalling->transcript();
    const std::string second = user.Scratch("Second");
    ProcessResult r = InstallUnattended(user, second, "second.xml");
    EXPECT_EQ(r.exit_code, 1) << Describe(r);
    EXPECT_THAT(r.err, HasSubstr("The uninstaller of Tarvenix is running")) << Describe(r);
    EXPECT_FALSE(Exists(second)) << "nothing installed";
    r = user.RunInstaller({"-console"}, {}, "1\n");
    EXPECT_EQ(r.exit_code, 1) << "the console form does not offer to share: " << Describe(r);
    uninstalling->SendLine("n");
    EXPECT_EQ(uninstalling->Wait(), 0) << uninstalling->transcript();
    EXPECT_EQ(InstallationFaults(dir, true), std::vector<std::string>{});
  }
  ProcessResult removed = user.Run({uninstaller, "-f"});
  EXPECT_EQ(removed.exit_code, 0) << "alone again, it uninstalls: " << Describe(removed);
  EXPECT_FALSE(Exists(dir + "/Tarvenix"));
}

// A run from a file has nobody to answer "Continue Installation?" after a
// failed program, even with an answer waiting on its standard input: the
// answer is no, and the installation fails with status 4. The menu entry's
// program fails here because the user's applications directory is a file.
TEST(InstanceLockSafetyTest, ARunFromAFileNeverAsksToContinue) {
  struct Case {
    const char* label;
    bool properties;
  };
  for (const Case& c : {Case{"properties file", true}, Case{"answer file", false}}) {
    SCOPED_TRACE(c.label);
    InstallerUser user;
    test::WriteFile(user.home() + "/.local/share/applications", "not a directory\n");
    const std::string dir = user.Scratch("Tarvenix");
    std::vector<std::string> args;
    if (c.properties) {
      test::WriteFile(user.Scratch("install.properties"), "INSTALL_PATH=" + dir + "\n");
      args = {"-options", user.Scratch("install.properties")};
    } else {
      test::WriteFile(user.Scratch("answers.xml"), FullAnswerFile(dir));
      args = {user.Scratch("answers.xml")};
    }
    ProcessResult r = user.RunInstaller(args, {}, "y\ny\ny\n");
    EXPECT_EQ(r.exit_code, 4) << Describe(r);
    EXPECT_THAT(r.out + r.err, HasSubstr("Continue Installation?\n[answered: no]")) << Describe(r);
  }
}

// "<name> (1)" runs again from a copy; the copy gets the user's arguments, so
// a properties-file installation stays one, and it runs under the lock the
// first run holds.
TEST(InstanceLockSafetyTest, TheParenthesisRelaunchKeepsTheUsersArguments) {
  InstallerUser user;
  const std::string bin = user.Scratch("downloads");
  std::filesystem::create_directories(bin);
  const std::string installer = bin + "/Tarvenix-6.18.1-installer (1)";
  std::error_code ec;
  std::filesystem::create_hard_link(test::DistPath("Tarvenix-6.18.1-installer"), installer, ec);
  if (ec) std::filesystem::copy_file(test::DistPath("Tarvenix-6.18.1-installer"), installer);
  // A copy, not a link: the installation copies this runtime as it finds it.
  ProcessResult jre = user.Run({"cp", "-a", test::DistPath("jre"), bin + "/jre"});
  ASSERT_EQ(jre.exit_code, 0) << Describe(jre);

  const std::string dir = user.Scratch("From Properties");
  const std::string properties = user.Scratch("install.properties");
  test::WriteFile(properties, "INSTALL_PATH=" + dir + "\n");
  ProcessResult r = user.Run({installer, "-options", properties});
  EXPECT_EQ(r.exit_code, 0) << Describe(r);
  EXPECT_EQ(InstallationFaults(dir, false), std::vector<std::string>{}) << Describe(r);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(user.tmp())) {
    std::string name = entry.path().filename();
    if (name.starts_with("Halvoria") || name.starts_with("iz-")) left.push_back(name);
  }
  EXPECT_EQ(left, std::vector<std::string>{}) << "neither the copy nor the lock stays";
}

}  // namespace
}  // namespace tarvenix::e2e
