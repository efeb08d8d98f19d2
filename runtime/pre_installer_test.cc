/*
 * Drives the chooser with scripted choices, a fake process runner and a recording prompt, so no
 * window opens and no command runs, while the marker is a real file in a temporary directory. Each
 * test builds a ChooserRun, makes a chooser from it and, after the call under test, reads the
 * results from the chooser, the run and the dialog. The chooser keeps references into the run, so
 * the run has to outlive it.
 */
#include "runtime/pre_installer.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "runtime/runtime_test_support.h"

namespace tarvenix {
namespace {

using test::Exists;
using Choice = InstallModeDialog::Choice;
using ::testing::ElementsAre;

// One chooser on an injected Windows, its marker under a temporary working
// directory and "ProgramFiles" writable or not.
struct ChooserRun {
  test::TempDir dir;
  SystemProperties props{{{"os.name", "Windows 10"}}};
  InstallCheckerState state;
  test::FakeRunner runner;
  test::RecordingPrompt prompt;
  ExitRequest exit;
  Logger logger;
  std::vector<std::string> log;
  std::unique_ptr<AdminChecker> admin;

  explicit ChooserRun(bool is_admin) {
    std::string program_files = dir.Path("pf");
    // The rights are simulated by a folder: "pf" exists for an administrator and is missing
    // otherwise, while the lookup below returns its path in both cases. The lambda copies the path
    // because the local variable ends with the constructor.
    if (is_admin) ::mkdir(program_files.c_str(), 0755);
    admin = std::make_unique<AdminChecker>(
        props, [program_files](const std::string&) -> std::optional<std::string> {
          return program_files;
        });
    state.set_installer_exe_file_name("setup.jar");
    // The sink holds a pointer to this object, so a ChooserRun must stay where it was constructed.
    logger.AddSink(LogLevel::kFinest, [this](LogLevel, const std::string& l) { log.push_back(l); });
  }
  PreInstaller Chooser(InstallModeDialog* dialog) {
    return PreInstaller(dialog, state, *admin, runner, prompt, exit, logger, dir.path());
  }
  std::string Marker() const { return dir.Path(kRelaunchMarker); }
};

TEST(PreInstallerTest, RelaunchCommandIsSplitAtBlanks) {
  // The single quotes and the comma after '-jar' belong to the words, since the split looks at
  // blanks only.
  EXPECT_THAT(RelaunchCommand("setup.jar"),
              ElementsAre("powershell.exe", "Start-Process", "jre/bin/java", "-ArgumentList",
                          "'-jar',", "'setup.jar'", "-WindowStyle", "Hidden", "-verb", "RunAs"));
}

TEST(PreInstallerTest, SimpleChoices) {
  struct Case {
    const char* label;
    std::vector<Choice> choices;
    bool admin;
    PreInstallerStatus status;
    std::optional<int> exit;
    bool for_current_user;
  };
  // Cancel and interruption both leave the status idle; the requested exit of 0 is what tells them
  // apart. Where no mode was chosen, for_current_user false is simply the state's starting value.
  const Case cases[] = {
      {"for me only",
       {Choice::kForMeOnly},
       false,
       PreInstallerStatus::kContinue,
       std::nullopt,
       true},
      {"cancel", {Choice::kCancel}, false, PreInstallerStatus::kIdle, 0, false},
      {"window closed", {Choice::kClosed}, false, PreInstallerStatus::kIdle, 0, false},
      {"all users as administrator",
       {Choice::kForAllUsers},
       true,
       PreInstallerStatus::kContinue,
       std::nullopt,
       false},
      {"interrupted",
       {Choice::kInterrupted},
       false,
       PreInstallerStatus::kIdle,
       std::nullopt,
       false},
  };
  for (const Case& c : cases) {
    ChooserRun run(c.admin);
    test::ScriptedDialog dialog(c.choices);
    PreInstaller chooser = run.Chooser(&dialog);
    chooser.Start();
    EXPECT_EQ(chooser.status(), c.status) << c.label;
    EXPECT_EQ(run.exit.status(), c.exit) << c.label;
    EXPECT_EQ(run.state.install_for_current_user(), c.for_current_user) << c.label;
    // None of these choices may reach the relaunch, so there must be neither a command nor a
    // marker.
    EXPECT_TRUE(run.runner.commands.empty()) << c.label;
    EXPECT_FALSE(Exists(run.Marker())) << c.label;
  }
}

TEST(PreInstallerTest, AllUsersWithoutRightsRelaunchesElevated) {
  ChooserRun run(false);
  test::ScriptedDialog dialog({Choice::kForAllUsers});
  bool marker_during_run = false;
  // The answer runs at the moment the command would, so looking for the marker here proves that it
  // was written before the relaunch and not after.
  run.runner.answer = [&](const std::vector<std::string>&, const ProcessRunner::Options& o) {
    marker_during_run = Exists(run.Marker());
    EXPECT_EQ(o.cwd, run.dir.path());
    ProcessRunner::Result r;
    r.started = true;
    r.exit_code = 0;
    return r;
  };
  PreInstaller chooser = run.Chooser(&dialog);
  chooser.Start();
  EXPECT_TRUE(marker_during_run);
  EXPECT_TRUE(Exists(run.Marker())) << "left for the elevated copy to find";
  EXPECT_EQ(run.runner.commands.size(), 1u);
  EXPECT_EQ(chooser.status(), PreInstallerStatus::kContinue);
  EXPECT_TRUE(run.state.re_execute_with_admin_rights());
  EXPECT_FALSE(run.state.install_for_current_user());
  // No exit is requested after a successful relaunch; the caller learns of it from the flag in the
  // shared state.
  EXPECT_FALSE(run.exit.status());
  EXPECT_EQ(dialog.closes, 1);
}

TEST(PreInstallerTest, AFailedRelaunchRemovesTheMarkerAndEndsWithStatus1) {
  ChooserRun run(false);
  test::ScriptedDialog dialog({Choice::kForAllUsers});
  run.runner.answer = [](const std::vector<std::string>&, const ProcessRunner::Options&) {
    // Started with exit code 1 means the command ran and failed, which ends the chooser, unlike a
    // command that could not start.
    ProcessRunner::Result r;
    r.started = true;
    r.exit_code = 1;
    return r;
  };
  PreInstaller chooser = run.Chooser(&dialog);
  chooser.Start();
  EXPECT_EQ(chooser.status(), PreInstallerStatus::kFail);
  EXPECT_EQ(run.exit.status(), 1);
  EXPECT_FALSE(Exists(run.Marker()));
  EXPECT_FALSE(Exists(run.dir.Path("Temp"))) << "an emptied marker directory goes too";
  // An assertion rather than an expectation, because the next lines index the first message.
  ASSERT_EQ(run.prompt.messages.size(), 1u);
  EXPECT_EQ(run.prompt.messages[0].title, "Run as admin problem");
  EXPECT_EQ(run.prompt.messages[0].message,
            "Problem when trying to run setup.jar as administrator");
}

TEST(PreInstallerTest, ALeftoverMarkerEndsWithStatus1) {
  ChooserRun run(false);
  // With the marker already present, the exclusive create fails with EEXIST, and the chooser gives
  // up before it asks the runner for anything.
  test::WriteFile(run.Marker(), "");
  test::ScriptedDialog dialog({Choice::kForAllUsers});
  PreInstaller chooser = run.Chooser(&dialog);
  chooser.Start();
  EXPECT_EQ(run.exit.status(), 1);
  EXPECT_TRUE(run.runner.commands.empty());
}

TEST(PreInstallerTest, ARelaunchThatCannotStartLeavesTheWindowOpen) {
  ChooserRun run(false);
  test::ScriptedDialog dialog({Choice::kForAllUsers, Choice::kForMeOnly});
  run.runner.answer = [](const std::vector<std::string>&, const ProcessRunner::Options&) {
    // Only the error text is set and started keeps its default, which leads the chooser down the
    // path for a command that never ran.
    ProcessRunner::Result r;
    r.error = "cannot start powershell.exe: No such file or directory";
    return r;
  };
  PreInstaller chooser = run.Chooser(&dialog);
  chooser.Start();
  // One wait returned "all users", whose relaunch could not start; the second returned "for me
  // only" from the window that stayed open.
  EXPECT_EQ(dialog.waits, 2);
  EXPECT_EQ(chooser.status(), PreInstallerStatus::kContinue);
  // The first choice had set this to false, so true shows that the second one replaced it.
  EXPECT_TRUE(run.state.install_for_current_user());
  EXPECT_FALSE(run.exit.status());
  // The runner's error goes to the log at the finest level, which is why the sink in ChooserRun
  // listens from there.
  EXPECT_THAT(run.log, ::testing::Contains("FINEST: Ticket 215944 --- cannot start powershell.exe: "
                                           "No such file or directory"));
}

TEST(PreInstallerTest, CleanupKeepsFilesThatAreNotOurs) {
  ChooserRun run(false);
  test::WriteFile(run.Marker(), "");
  test::WriteFile(run.dir.Path("Temp/other"), "x");
  // A null dialog is enough here, since the marker check and the cleanup work on the file system
  // and never use the window.
  PreInstaller chooser = run.Chooser(nullptr);
  EXPECT_TRUE(chooser.MarkerExists());
  EXPECT_TRUE(chooser.CleanupLocalTmpDir());
  EXPECT_FALSE(chooser.MarkerExists());
  // rmdir refuses a directory that is not empty, so the other file survives with its content, and
  // the cleanup still reports success because the marker itself is gone.
  EXPECT_EQ(test::ReadFile(run.dir.Path("Temp/other")), "x");
}

}  // namespace
}  // namespace tarvenix
