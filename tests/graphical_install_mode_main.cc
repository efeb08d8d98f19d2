// The install-mode chooser of a graphical installation on Windows: the engine
// started as the bootstrap starts it, with a Windows "os.name", on a private
// desktop (tests/xvfb_session.h), the window answered with real clicks.

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_support.h"
#include "tests/engine_command.h"
#include "tests/installer_user.h"
#include "tests/wizard_driver.h"
#include "tests/xvfb_session.h"

namespace tarvenix::e2e {
namespace {

using test::Exists;
using test::ProcessResult;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;

constexpr char kInstaller[] = "Tarvenix-6.18.1-installer";
constexpr char kChooserTitle[] = "Select Setup Install Mode";
constexpr char kForMeOnly[] = "Install for me only (recommended)";
constexpr char kForAllUsers[] = "Install for all users";

// A graphical run of the built installer's archive by the engine itself, on
// Windows as far as the runtime properties tell. `bin` comes first on PATH
// (the elevated relaunch's program); no "ProgramFiles": no administrator.
std::unique_ptr<BackgroundProcess> StartOnWindows(const InstallerUser& user,
                                                  const XvfbSession& desktop,
                                                  const std::string& bin) {
  const std::vector<std::string> argv =
      EngineCommand(user, {.os_name = "Windows 10", .os_arch = "amd64", .file_separator = "\\"});
  std::string err;
  std::unique_ptr<BackgroundProcess> run = StartOnDesktop(
      user, desktop, argv, &err,
      {{"PATH", bin + ":" + std::string(std::getenv("PATH"))}, {"ProgramFiles", std::nullopt}});
  EXPECT_TRUE(run) << err;
  return run;
}

class GraphicalInstallModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    desktop = XvfbSession::Start({}, &err);
    ASSERT_TRUE(desktop) << err;
    ::mkdir(user.Scratch("").c_str(), 0755);
    ::mkdir(user.Scratch("bin").c_str(), 0755);
  }

  // The chooser, shown before any frame, with its three choices.
  std::string WaitForChooser(BackgroundProcess& run) {
    const std::string window = desktop->WaitForWindow("^" + std::string(kChooserTitle) + "$");
    EXPECT_FALSE(window.empty()) << run.ErrSoFar();
    if (window.empty()) return window;
    EXPECT_TRUE(desktop->WaitForAccessible("", "push button", kForAllUsers));
    EXPECT_THAT(
        RolesAndNames(WindowObjects(desktop->AccessibleTree(), kChooserTitle)),
        IsSupersetOf(std::vector<std::string>{
            "frame\t" + std::string(kChooserTitle), "push button\t" + std::string(kForMeOnly),
            "push button\t" + std::string(kForAllUsers), "push button\tCancel"}));
    EXPECT_TRUE(desktop->WaitForWindow("^Tarvenix", std::chrono::seconds(0)).empty())
        << "the wizard shows before the choice";
    return window;
  }

  bool ClickButton(const std::string& name) {
    std::optional<AccessibleObject> button = desktop->WaitForAccessible("", "push button", name);
    return button && desktop->Click(*button);
  }

  std::unique_ptr<XvfbSession> desktop;
  InstallerUser user;
};

TEST_F(GraphicalInstallModeTest, CancelEndsTheInstallerBeforeTheWizard) {
  std::unique_ptr<BackgroundProcess> run = StartOnWindows(user, *desktop, user.Scratch("bin"));
  ASSERT_TRUE(run);
  ASSERT_FALSE(WaitForChooser(*run).empty());
  ASSERT_TRUE(ClickButton("Cancel"));
  ProcessResult r = run->Wait(std::chrono::seconds(60));
  EXPECT_EQ(r.exit_code, 0) << test::Describe(r);
  EXPECT_FALSE(Exists(user.home() + "/.java")) << "a page was built";
}

TEST_F(GraphicalInstallModeTest, ForMeOnlyGoesOnToTheWizard) {
  std::unique_ptr<BackgroundProcess> run = StartOnWindows(user, *desktop, user.Scratch("bin"));
  ASSERT_TRUE(run);
  ASSERT_FALSE(WaitForChooser(*run).empty());
  ASSERT_TRUE(ClickButton(kForMeOnly));
  EXPECT_TRUE(desktop->WaitForNoWindow("^" + std::string(kChooserTitle) + "$"));
  EXPECT_FALSE(desktop->WaitForWindow("^Tarvenix").empty()) << run->ErrSoFar();
}

// Without administrator rights, "all users" starts the installer elevated and
// ends this one: the relaunch program gets the installer's file name, and
// the marker tells the elevated copy the choice was made. A relaunch that
// fails is an error box, then status 1.
TEST_F(GraphicalInstallModeTest, ForAllUsersRelaunchesElevated) {
  for (int relaunch_status : {0, 3}) {
    SCOPED_TRACE(relaunch_status);
    const std::string bin = user.Scratch("bin" + std::to_string(relaunch_status));
    ::mkdir(bin.c_str(), 0755);
    test::WriteFile(bin + "/powershell.exe", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + bin +
                                                 "/args\"\nexit " +
                                                 std::to_string(relaunch_status) + "\n");
    ::chmod((bin + "/powershell.exe").c_str(), 0755);
    std::unique_ptr<BackgroundProcess> run = StartOnWindows(user, *desktop, bin);
    ASSERT_TRUE(run);
    ASSERT_FALSE(WaitForChooser(*run).empty());
    ASSERT_TRUE(ClickButton(kForAllUsers));
    if (relaunch_status != 0) {
      const std::string box = desktop->WaitForWindow("^Run as admin problem$");
      ASSERT_FALSE(box.empty()) << run->ErrSoFar();
      EXPECT_TRUE(desktop->WaitForAccessible(
          "", "label",
          "Problem when trying to run " + std::string(kInstaller) + " as administrator"));
      ASSERT_TRUE(desktop->Key(box, {"Return"}));
    }
    ProcessResult r = run->Wait(std::chrono::seconds(60));
    EXPECT_EQ(r.exit_code, relaunch_status == 0 ? 0 : 1) << test::Describe(r);
    EXPECT_THAT(test::ReadFile(bin + "/args"), HasSubstr("'" + std::string(kInstaller) + "'"));
    EXPECT_EQ(Exists(user.Scratch("Temp/rerumWithAdmin.tmp")), relaunch_status == 0)
        << "the marker stays for the elevated copy only";
    ::unlink(user.Scratch("Temp/rerumWithAdmin.tmp").c_str());
    ::rmdir(user.Scratch("Temp").c_str());
  }
}

}  // namespace
}  // namespace tarvenix::e2e
