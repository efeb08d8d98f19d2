// The uninstaller through the real chain where it could harm what is not the
// installation's: an uninstaller archive run from somewhere else than its own
// installation, the user's files beside the product, a half-removed
// installation, and the product's menu entry in every installation mode.

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "common/tree_removal.h"
#include "tests/answer_files.h"
#include "tests/installer_user.h"

namespace tarvenix::e2e {
namespace {

using test::ProcessResult;
using test::ReadFile;
using test::WriteFile;
using ::testing::HasSubstr;
using ::testing::Not;

void InstallUnattended(const InstallerUser& user, const std::string& dir) {
  const std::string answers = user.Scratch("answers.xml");
  WriteFile(answers, FullAnswerFile(dir));
  ProcessResult r = user.RunInstaller({answers});
  ASSERT_EQ(r.exit_code, 0) << Describe(r);
  ASSERT_TRUE(PathExists(dir + "/Uninstaller/uninstaller.jar")) << Describe(r);
}

ProcessResult Uninstall(const InstallerUser& user, const std::string& dir) {
  return user.Run({dir + "/Uninstaller/uninstall.sh", "-f"});
}

std::string InstallLogOf(const InstallerUser& user, const std::string& dir) {
  return user.Run({"unzip", "-p", dir + "/Uninstaller/uninstaller.jar", "install.log"}).out;
}

// An uninstaller archive belongs to the installation that holds it: run from
// anywhere else, it deletes nothing, neither where it runs nor where its log
// points.
TEST(UninstallSafetyTest, AnUninstallerRunOutsideItsOwnInstallationDeletesNothing) {
  InstallerUser user;
  const std::string dir = user.Scratch("Tarvenix");
  ASSERT_NO_FATAL_FAILURE(InstallUnattended(user, dir));
  // A directory of the user's that happens to hold a copy of the archive,
  // where the uninstaller would look for its installation.
  const std::string mine = user.Scratch("my documents");
  WriteFile(mine + "/thesis.txt", "years of work");
  std::filesystem::create_directories(mine + "/Uninstaller");
  struct Case {
    const char* label;
    std::string copy;
  } cases[] = {
      {"copied into another directory's Uninstaller", mine + "/Uninstaller/uninstaller.jar"},
      {"copied anywhere", user.Scratch("uninstaller copy.jar")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ProcessResult cp = user.Run({"cp", dir + "/Uninstaller/uninstaller.jar", c.copy});
    ASSERT_EQ(cp.exit_code, 0) << Describe(cp);
    ProcessResult r = user.Run({dir + "/jre/bin/java", "-jar", c.copy, "-f"});
    EXPECT_EQ(r.exit_code, 1) << Describe(r);
    EXPECT_THAT(r.err, HasSubstr(c.copy + " is not the uninstaller of the installation in " + dir));
    EXPECT_THAT(r.out, Not(HasSubstr("Uninstallation finished.")));
    EXPECT_TRUE(PathExists(dir + "/plugins/filemanager.jar"));
    EXPECT_TRUE(PathExists(dir + "/Tarvenix"));
    EXPECT_TRUE(PathExists(user.MenuEntryPath()));
    EXPECT_EQ(ReadFile(mine + "/thesis.txt"), "years of work");
  }
  // Its own archive in place still uninstalls.
  ProcessResult r = Uninstall(user, dir);
  EXPECT_EQ(r.exit_code, 0) << Describe(r);
  EXPECT_FALSE(PathExists(dir));
}

// What the user put next to the product stays; everything of the product,
// and whatever ended up below its own entries, goes.
TEST(UninstallSafetyTest, TheUsersEntriesBesideTheProductAreKept) {
  InstallerUser user;
  const std::string dir = user.Scratch("Tarvenix");
  ASSERT_NO_FATAL_FAILURE(InstallUnattended(user, dir));
  std::vector<std::string> product_entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    product_entries.push_back(entry.path().filename().string());
  }
  ASSERT_THAT(product_entries, ::testing::Contains("jre"));
  WriteFile(dir + "/my notes.txt", "mine");
  WriteFile(dir + "/projects/board.ioc", "mine");
  WriteFile(dir + "/db/extra_templates/custom.ftl", "under the product's db");
  WriteFile(dir + "/plugins/added later.jar", "under the product's plugins");

  ProcessResult r = Uninstall(user, dir);
  ASSERT_EQ(r.exit_code, 0) << Describe(r);
  EXPECT_THAT(r.out, HasSubstr("Uninstallation finished."));
  EXPECT_EQ(ReadFile(dir + "/my notes.txt"), "mine");
  EXPECT_EQ(ReadFile(dir + "/projects/board.ioc"), "mine");
  EXPECT_THAT(r.out, HasSubstr("Not deleted: " + dir + "/my notes.txt: "));
  EXPECT_THAT(r.out, HasSubstr("Not deleted: " + dir + "/projects: "));
  // Every entry the installation made is gone, the runtime and the
  // uninstaller included, and nothing of the product is called kept.
  for (const std::string& name : product_entries) {
    EXPECT_FALSE(PathExists(dir + "/" + name)) << name;
    EXPECT_THAT(r.out, Not(HasSubstr(dir + "/" + name + ": "))) << name;
  }
  EXPECT_THAT(r.out, Not(HasSubstr("Could not be deleted")));
  EXPECT_FALSE(PathExists(user.MenuEntryPath()));
}

// A half-removed installation without the probe file is still removable.
TEST(UninstallSafetyTest, AnInstallationWithoutItsProbeFileIsUninstalled) {
  InstallerUser user;
  const std::string dir = user.Scratch("Tarvenix");
  ASSERT_NO_FATAL_FAILURE(InstallUnattended(user, dir));
  ASSERT_EQ(::unlink((dir + "/plugins/filemanager.jar").c_str()), 0);
  ProcessResult r = Uninstall(user, dir);
  EXPECT_EQ(r.exit_code, 0) << Describe(r);
  EXPECT_THAT(r.out, Not(HasSubstr("Unsufficient rights")));
  EXPECT_THAT(r.out, HasSubstr("Uninstallation finished."));
  EXPECT_FALSE(PathExists(dir));
  EXPECT_FALSE(PathExists(user.MenuEntryPath()));
}

// Every mode that adds the product's menu entry registers it, so that the
// uninstallation takes it away again.
TEST(UninstallSafetyTest, TheMenuEntryGoesWithTheUninstallationWhateverTheMode) {
  struct Mode {
    const char* label;
    // Installs into the directory, asserting that the installer succeeded.
    std::function<void(const InstallerUser&, const std::string&)> install;
  } modes[] = {
      {"unattended",
       [](const InstallerUser& user, const std::string& dir) { InstallUnattended(user, dir); }},
      {"-options",
       [](const InstallerUser& user, const std::string& dir) {
         WriteFile(user.Scratch("install.properties"), "INSTALL_PATH=" + dir + "\n");
         ProcessResult r = user.RunInstaller({"-options", user.Scratch("install.properties")});
         ASSERT_EQ(r.exit_code, 0) << Describe(r);
       }},
      {"-options-auto",
       [](const InstallerUser& user, const std::string& dir) {
         WriteFile(user.Scratch("other.properties"),
                   "INSTALL_PATH=" + user.Scratch("not here") + "\n");
         ProcessResult r = user.RunInstaller({"-options-auto", user.Scratch("other.properties")},
                                             {"-DINSTALL_PATH=" + dir});
         ASSERT_EQ(r.exit_code, 0) << Describe(r);
       }},
      {"-options-system",
       [](const InstallerUser& user, const std::string& dir) {
         ProcessResult r = user.RunInstaller({"-options-system"}, {"-DINSTALL_PATH=" + dir});
         ASSERT_EQ(r.exit_code, 0) << Describe(r);
       }},
      {"console",
       [](const InstallerUser& user, const std::string& dir) {
         std::string err;
         std::unique_ptr<PtySession> term = user.StartInstallerOnTerminal({"-console"}, &err);
         ASSERT_TRUE(term) << err;
         for (const auto& [expected, reply] : std::vector<std::pair<std::string, std::string>>{
                  {"Press 1 to continue, 2 to quit, 3 to redisplay", "1"},
                  {"Press 1 to accept, 2 to reject, 3 to redisplay", "1"},
                  {"Press Enter to continue, X to exit", ""},
                  {"Press anything to continue", ""},
                  {"Select target path [", dir},
                  {"Generate an automatic installation script", "n"}}) {
           ASSERT_TRUE(term->Expect(expected)) << expected << "\n" << term->transcript();
           term->SendLine(reply);
         }
         ASSERT_EQ(term->Wait(), 0) << term->transcript();
       }},
  };
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.label);
    InstallerUser user;
    const std::string dir = user.Scratch("Tarvenix");
    ASSERT_NO_FATAL_FAILURE(mode.install(user, dir));
    ASSERT_TRUE(PathExists(user.MenuEntryPath()));
    EXPECT_THAT(InstallLogOf(user, dir), HasSubstr("\n" + user.MenuEntryPath() + "\n"));
    ProcessResult r = Uninstall(user, dir);
    EXPECT_EQ(r.exit_code, 0) << Describe(r);
    EXPECT_FALSE(PathExists(user.MenuEntryPath()));
    EXPECT_FALSE(PathExists(dir));
  }
}

}  // namespace
}  // namespace tarvenix::e2e
