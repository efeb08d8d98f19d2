/*
 * Checks the setx command on its own and then through the graphical and console finish pages, with
 * a fake runner that records commands in place of starting them. SetxFixture prepares a successful
 * installation for a given system name. A test builds one, may change the runner's result, closes
 * a page and then inspects the recorded commands, the log, the preferences or the home directory.
 */
#include "panels/windows_environment.h"

#include <algorithm>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/console/scripted_console.h"
#include "panels/console_page_test_support.h"
#include "panels/finish_page.h"
#include "panels/qx_finish_console_panel.h"
#include "panels/scripted_dialogs_test_support.h"
#include "panels/target_page_test_support.h"

namespace tarvenix {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Command = std::vector<std::string>;

// The finish page after a successful installation into INSTALL_PATH, on the
// system `os_name`; the main executable was seen in `executable_dir` when
// given.
struct SetxFixture : test::PageFixture {
  InstallCheckerState state;
  test::FakeProcessRunner runner;

  // Everything the pages read has to be in place before a Close call. The install path goes into
  // the variables, while the executable's directory goes into the checker state and stays unset
  // for nullopt.
  SetxFixture(const std::string& os_name, const std::string& install_path,
              std::optional<std::string> executable_dir, bool for_current_user) {
    data().properties.Set("os.name", os_name);
    data().install_success = true;
    data().variables.Set("INSTALL_PATH", install_path);
    data().variables.Set("AnalyticsCheckboxEnabled", "ENABLED");
    std::filesystem::create_directories(dir.Path("home"));
    if (executable_dir) state.set_install_path(*executable_dir);
    state.set_install_for_current_user(for_current_user);
    // Success is the default outcome; a test that wants a failure overwrites this result before it
    // closes the page.
    runner.result = {.started = true, .exit_code = 0};
    context.runner = &runner;
  }
  // The page is a temporary, so what it did can be seen afterwards only through the fixture:
  // runner, state, log and files.
  void CloseGraphical() {
    test::ScriptedDialogs dialogs;
    FinishPage(context, test::Panel("finish.panel", "QXFinishPanel"), &state)
        .CloseInstallation(dialogs, [] { return std::nullopt; });
  }
  void CloseConsole() {
    ScriptedConsole console;
    QXFinishConsolePanel(context, test::Panel("finish.panel", "QXFinishPanel"), &state)
        .Run(data(), console);
  }
  bool Mentioned(const std::string& text) {
    return std::any_of(log.begin(), log.end(), [&text](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  }
};

TEST(SetxCommand, OneArgumentForTheWholeDirectoryAndMachineWideUnlessPerUser) {
  // The blanks, "&", "%" and "^" come back unchanged inside one argument; only the slashes differ.
  EXPECT_THAT(SetxCommand("C:/Program Files/A & B %PATH% ^x", false),
              ElementsAre("setx", "Tarvenix_PATH", "C:\\Program Files\\A & B %PATH% ^x", "/m"));
  // A path that already has backslashes passes through as it is, and the per-user form ends
  // without "/m".
  EXPECT_THAT(
      SetxCommand("C:\\Users\\ann\\AppData\\Local\\Programs\\Tarvenix", true),
      ElementsAre("setx", "Tarvenix_PATH", "C:\\Users\\ann\\AppData\\Local\\Programs\\Tarvenix"));
}

TEST(FinishPageSetx, GraphicalPageSetsTheInstallationDirectoryOnWindowsOnly) {
  const struct {
    const char* os;
    bool for_current_user;
    std::vector<Command> expected;
  } cases[] = {
      {"Windows 11", false, {{"setx", "Tarvenix_PATH", "C:\\Apps\\Tarvenix", "/m"}}},
      {"Windows 11", true, {{"setx", "Tarvenix_PATH", "C:\\Apps\\Tarvenix"}}},
      {"Linux", false, {}},
  };
  for (const auto& c : cases) {
    // The executable's directory is given here too, yet no expected command holds "bin": the
    // graphical page publishes only the installation directory.
    SetxFixture f(c.os, "C:/Apps/Tarvenix", "C:/Apps/Tarvenix/bin/", c.for_current_user);
    f.CloseGraphical();
    EXPECT_EQ(f.runner.commands, c.expected) << c.os << " " << c.for_current_user;
    // Windows keeps no shell start-up file.
    EXPECT_EQ(std::filesystem::exists(f.dir.Path("home/.profile")), std::string(c.os) == "Linux");
  }
}

// Both commands set the same variable, so their order matters: the later one decides the value
// that stays, here the "bin" directory. Without a known executable directory only the first
// command is expected.
TEST(FinishPageSetx, ConsolePageSetsTheDirectoryThenTheExecutablesDirectory) {
  const struct {
    const char* os;
    std::optional<std::string> executable_dir;
    std::vector<Command> expected;
  } cases[] = {
      {"Windows 10",
       "C:/Apps/Tarvenix/bin",
       {{"setx", "Tarvenix_PATH", "C:\\Apps\\Tarvenix", "/m"},
        {"setx", "Tarvenix_PATH", "C:\\Apps\\Tarvenix\\bin", "/m"}}},
      {"Windows 10", std::nullopt, {{"setx", "Tarvenix_PATH", "C:\\Apps\\Tarvenix", "/m"}}},
      {"Linux", "/opt/Tarvenix/", {}},
  };
  for (const auto& c : cases) {
    SetxFixture f(c.os, "C:/Apps/Tarvenix", c.executable_dir, false);
    f.CloseConsole();
    std::vector<Command> setx;
    // Only setx commands are compared, so other commands the console page may run do not affect
    // the result.
    for (const Command& command : f.runner.commands) {
      if (!command.empty() && command[0] == "setx") setx.push_back(command);
    }
    EXPECT_EQ(setx, c.expected) << c.os;
  }
}

// Covers both ways to fail, a process that never starts and one that ends with status 1. Each must
// give the same warning.
TEST(FinishPageSetx, AFailedSetxIsOnlyAWarning) {
  for (ProcessRunner::Result result : {ProcessRunner::Result{.started = false, .error = "gone"},
                                       ProcessRunner::Result{.started = true, .exit_code = 1}}) {
    SetxFixture f("Windows 11", "C:/Apps/Tarvenix", std::nullopt, false);
    f.runner.result = result;
    f.CloseGraphical();
    // One command means that a failure is not tried again.
    EXPECT_EQ(f.runner.commands.size(), 1u);
    EXPECT_TRUE(f.Mentioned("Failed to set environmnt variable"));
    // The preference is still stored, which shows that closing the page carries on after the
    // warning.
    EXPECT_TRUE(f.Preference("isEnableTARVENIX6.18.1").has_value());
  }
}

}  // namespace
}  // namespace tarvenix
