// The sibling product's uninstaller through the real chain: its start script,
// the copied runtime, the bootstrap and the engine with Scoutrel's
// uninstallation listener. It probes Scoutrel's updater for a running
// product, offers ~/.scoutrel (never ~/.tarvenix), and leaves the removal of
// the installation directory to the framework and the last-path rule.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/held_lock_test_support.h"
#include "common/scoped_fd.h"
#include "common/test_support.h"
#include "panels/target_page_test_support.h"
#include "tests/installer_user.h"
#include "tests/scoutrel_installation.h"
#include "tests/xvfb_session.h"

namespace tarvenix::e2e {
namespace {

using test::Exists;
using test::ProcessResult;
using test::TreeOf;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kRunningText[] =
    "Scoutrel is running, please close all instances before uninstalling";
constexpr char kConfigurationWarning[] =
    "Warning you will loose all your Scoutrel proxy and updater configuration";

void Install(const InstallerUser& user, const std::string& dir) {
  const std::string answers = user.Scratch("answers.xml");
  test::WriteFile(answers, ScoutrelAnswerFile(dir));
  ProcessResult r = RunScoutrelInstaller(user, {answers});
  ASSERT_EQ(r.exit_code, 0) << Describe(r);
  ASSERT_EQ(ScoutrelInstallationFaults(dir, /*uninstaller_entry=*/false),
            std::vector<std::string>{});
}

ProcessResult Uninstall(const InstallerUser& user, const std::string& dir,
                        const std::string& input) {
  test::ProcessOptions options;
  options.cwd = user.Scratch("");
  options.env = user.Env();
  options.input = input;
  options.timeout_seconds = 600;
  return test::RunProcess({dir + "/Uninstaller/uninstall.sh", "-f"}, options);
}

// The framework's pass and the last-path rule remove the installation
// directory; what the user keeps beside it stays.
TEST(ScoutrelUninstallerTest, RemovesTheInstallationAndOffersItsOwnConfiguration) {
  const struct {
    const char* label;
    const char* sub;     // the installation directory below $HOME/Brevalon
    const char* beside;  // a user's file below $HOME/Brevalon (empty: none)
    const char* input;   // to the configuration question
    bool configuration_kept;
  } cases[] = {
      {"Yes, nothing else in the maker's directory", "Scoutrel", "", "y\n", false},
      {"Enter, a user's file beside the installation", "Halvoria/Scout rel", "Halvoria/notes.txt",
       "\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    InstallerUser user;
    const std::string maker = user.home() + "/Brevalon";
    const std::string dir = maker + "/" + c.sub;
    ASSERT_NO_FATAL_FAILURE(Install(user, dir));
    if (*c.beside != '\0') test::WriteFile(maker + "/" + c.beside, "mine");
    test::WriteFile(user.home() + "/.scoutrel/proxy.properties", "proxy=1");
    test::WriteFile(user.home() + "/.tarvenix/proxy.properties", "proxy=2");

    ProcessResult r = Uninstall(user, dir, c.input);
    ASSERT_EQ(r.exit_code, 0) << Describe(r);
    EXPECT_THAT(r.out, HasSubstr("Do you want to delete " + user.home() + "/.scoutrel"));
    EXPECT_THAT(r.out, HasSubstr(kConfigurationWarning));
    EXPECT_THAT(r.out, Not(HasSubstr(".tarvenix")));
    EXPECT_EQ(Exists(user.home() + "/.scoutrel"), c.configuration_kept);
    EXPECT_EQ(test::ReadFile(user.home() + "/.tarvenix/proxy.properties"), "proxy=2");
    EXPECT_FALSE(Exists(dir)) << r.out;
    if (*c.beside != '\0') {
      EXPECT_EQ(test::ReadFile(maker + "/" + c.beside), "mine");
      EXPECT_EQ(TreeOf(maker), (std::set<std::string>{"Halvoria", c.beside}));
    } else {
      EXPECT_THAT(TreeOf(maker), ::testing::IsEmpty());
    }
  }
}

// While Scoutrel runs from the installation (its updater's archive open),
// uninstalling stops before anything is deleted.
TEST(ScoutrelUninstallerTest, ARunningScoutrelIsNotUninstalled) {
  InstallerUser user;
  const std::string dir = user.Scratch("Running Scoutrel");
  ASSERT_NO_FATAL_FAILURE(Install(user, dir));
  const std::set<std::string> before = TreeOf(dir);

  test::ProcessOptions options;
  options.cwd = user.Scratch("");
  options.env = user.Env();
  std::string err;
  std::unique_ptr<BackgroundProcess> product =
      BackgroundProcess::Start({dir + "/Scoutrel", "--wait"}, options, &err);
  ASSERT_TRUE(product) << err;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (product->ErrSoFar().find("Scoutrel updater waiting") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_THAT(product->ErrSoFar(), HasSubstr("Scoutrel updater waiting"));

  ProcessResult r = Uninstall(user, dir, "");
  EXPECT_EQ(r.exit_code, 1) << Describe(r);
  EXPECT_THAT(r.out + r.err, HasSubstr(kRunningText));
  EXPECT_EQ(TreeOf(dir), before) << "files were deleted while Scoutrel ran";

  // Ended, it no longer holds the file: the uninstallation goes through.
  product.reset();
  ProcessResult again = Uninstall(user, dir, "");
  EXPECT_EQ(again.exit_code, 0) << Describe(again);
  EXPECT_FALSE(Exists(dir));
}

// The uninstaller holds the single-instance lock of its own product: a
// running Tarvenix installer does not stop a Scoutrel uninstallation, a
// running Scoutrel installer does, before anything is deleted.
TEST(ScoutrelUninstallerTest, WaitsOnlyForItsOwnProductsInstaller) {
  InstallerUser user;
  const std::string dir = user.Scratch("Locked Scoutrel");
  ASSERT_NO_FATAL_FAILURE(Install(user, dir));
  const std::set<std::string> before = TreeOf(dir);

  {
    ScopedFd scoutrel = test::HoldLockFile(user.tmp() + "/iz-Scoutrel.tmp", "77 installer\n");
    ProcessResult r = Uninstall(user, dir, "");
    EXPECT_EQ(r.exit_code, 1) << Describe(r);
    EXPECT_THAT(r.out + r.err, HasSubstr("An installer of Scoutrel is running"));
    EXPECT_EQ(TreeOf(dir), before) << "files were deleted beside a running installer";
  }
  ScopedFd tarvenix = test::HoldLockFile(user.tmp() + "/iz-Tarvenix.tmp", "77 installer\n");
  ProcessResult r = Uninstall(user, dir, "");
  EXPECT_EQ(r.exit_code, 0) << Describe(r);
  EXPECT_FALSE(Exists(dir));
}

}  // namespace
}  // namespace tarvenix::e2e
