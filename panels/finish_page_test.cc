/*
 * Drives FinishPage without a window and checks what closing an installation leaves behind: the
 * start-up file, the preference, the uninstaller entry, the log and the dialogs shown.
 * FinishFixture sets up a finished run under its own directory and lends its members to the
 * installer context, so a page sees whatever a test changed before calling it. Answers to
 * questions are scripted, and a callback takes the place of the save dialog. The last test goes
 * further: it saves an answer file, wipes the installation directory and replays the file through
 * the unattended installer.
 */
#include "panels/finish_page.h"

#include <algorithm>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/base/dynamic_variables.h"
#include "framework/files/answer_file.h"
#include "framework/install/automated_installer.h"
#include "framework/install/page_sequence.h"
#include "panels/console_page_test_support.h"
#include "panels/page_registrations.h"
#include "panels/profile_export.h"
#include "panels/scripted_dialogs_test_support.h"
#include "panels/target_page_test_support.h"
#include "panels/target_path_checks.h"

namespace tarvenix {
namespace {

using test::ScriptedDialogs;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using Answer = Prompt::Answer;

// The finish page shown after unpacking into <dir>/inst, whose main
// executable the installation listener saw there (unless told otherwise).
struct FinishFixture : test::PageFixture {
  InstallCheckerState state;
  AnswerFileWriter answers;
  test::FakeProcessRunner runner;
  // Set when the page asked where to save the report.
  bool chose = false;
  // What the save dialog returns: a file name, or nothing when the user cancels.
  std::optional<std::string> report_path;

  // Makes the directories first, because the page writes the start-up file under home and the
  // desktop entry under Uninstaller. The context keeps pointers to members of this object, so the
  // fixture must stay where it was built.
  explicit FinishFixture(bool executable_seen = true) {
    std::filesystem::create_directories(Install("Uninstaller"));
    std::filesystem::create_directories(Home(""));
    if (executable_seen) state.set_install_path(Install(""));
    data().install_success = true;
    data().variables.Set("INSTALL_PATH", Install(""));
    data().variables.Set("APP_NAME", "Tarvenix");
    context.answers = &answers;
    context.runner = &runner;
  }
  std::string Install(const std::string& relative) {
    std::string path = dir.Path("inst");
    return relative.empty() ? path : path + "/" + relative;
  }
  std::string Home(const std::string& relative) { return dir.Path("home/" + relative); }
  // Makes a new page at each call. What has to last between calls therefore lives in the fixture's
  // data, state and context, as when one test saves several answer files.
  FinishPage Page() {
    return FinishPage(context, test::Panel("finish.panel", "QXFinishPanel"), &state);
  }
  // Runs the closing work with a callback in place of the save dialog. The callback sets chose, so
  // a test can tell a dialog that was cancelled from one that never opened: both leave no report.
  void Close(ScriptedDialogs& dialogs) {
    Page().CloseInstallation(dialogs, [this] {
      chose = true;
      return report_path;
    });
  }
  bool Logged(const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
  }
};

const std::string kProblemsQuestion =
    "[question] Installation Problems: Errors or warnings were reported during the installation. "
    "Do you want to save a report of them to a file? {Yes/No, No}";

TEST(FinishPageTest, ASuccessfulInstallationIsClosedQuietly) {
  FinishFixture f;
  // Three things happen to this text: the CRLF ending becomes LF, both export lines go, even the
  // one whose name merely begins with Tarvenix_PATH, and an empty line with the new export follows
  // what is left.
  test::WriteFile(f.Home(".profile"),
                  "PATH=$HOME/bin:$PATH\r\nexport Tarvenix_PATH='/old/place'\n"
                  "export Tarvenix_PATHS=also-dropped\n");
  // Whatever was decided on the consent page.
  f.data().variables.Set("AnalyticsCheckboxEnabled", "DISABLED");
  ScriptedDialogs dialogs;
  f.Close(dialogs);

  EXPECT_THAT(dialogs.shown, IsEmpty());
  EXPECT_FALSE(f.chose);
  EXPECT_EQ(test::ReadFile(f.Home(".profile")),
            "PATH=$HOME/bin:$PATH\n\n" + ProfileExportLine(f.Install("")));
  EXPECT_TRUE(f.Logged("INFO: Environment Variable  set in Linux"));
  EXPECT_EQ(f.Preference("isEnableTARVENIX6.18.1"), "ENABLED");
  EXPECT_EQ(f.Preference("DO_NOT_ASK_ME_AGAINTARVENIX6.18.1"), std::nullopt);
  const std::string entry = f.Install("Uninstaller/startuninstall.desktop");
  EXPECT_TRUE(test::Exists(entry));
  EXPECT_THAT(f.data().uninstall.Files(), Contains(entry));
  EXPECT_EQ(f.logger.ProblemCount(), 0u);
}

// After a failed unpacking the start-up file stays as it was; the uninstaller
// entry is written only when the main executable got unpacked.
TEST(FinishPageTest, AFailedInstallationLeavesTheStartUpFileAlone) {
  for (bool executable_seen : {true, false}) {
    SCOPED_TRACE(executable_seen ? "main executable unpacked" : "failed before it");
    FinishFixture f(executable_seen);
    // Success and the sighting of the executable are separate inputs: the flag decides about the
    // start-up file, the sighting about the desktop entry, and the preference is written in either
    // case.
    f.data().install_success = false;
    test::WriteFile(f.Home(".profile"), "umask 022\n");
    ScriptedDialogs dialogs;
    f.Close(dialogs);
    EXPECT_EQ(test::ReadFile(f.Home(".profile")), "umask 022\n");
    EXPECT_EQ(test::Exists(f.Install("Uninstaller/startuninstall.desktop")), executable_seen);
    EXPECT_EQ(f.Preference("isEnableTARVENIX6.18.1"), "ENABLED");
  }
}

TEST(FinishPageTest, NoStartUpFileYetGetsAnEmptyLineAndTheExport) {
  FinishFixture f;
  // The quote, the space and the dollar sign are characters a shell would act on. The expected
  // line is built by the same ProfileExportLine, so what is checked here is the whole file: an
  // empty line, then the export, even with no earlier text.
  f.data().variables.Set("INSTALL_PATH", f.dir.Path("it's $HOME"));
  ScriptedDialogs dialogs;
  f.Close(dialogs);
  EXPECT_EQ(test::ReadFile(f.Home(".profile")), "\n" + ProfileExportLine(f.dir.Path("it's $HOME")));
}

// Problems logged during the run are offered as a report: the question, and
// on yes the file the user names gets the problem lines.
TEST(FinishPageTest, ProblemsLoggedDuringTheRunAreOfferedAsAReport) {
  struct Case {
    const char* label;
    // Replies to the questions; an empty list plays a user who closes the question.
    std::deque<Answer> answers;
    bool named;  // the user names a file in the save dialog
    bool chose;
    bool written;
  };
  const Case cases[] = {
      {"declined", {Answer::kNo}, true, false, false},
      {"closing the question declines", {}, true, false, false},
      {"accepted, file named", {Answer::kYes}, true, true, true},
      {"accepted, save dialog cancelled", {Answer::kYes}, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new fixture for each row, so that no log line, report or flag carries over from the row
    // before.
    FinishFixture f;
    f.logger.Warning("Cannot run the self-installation of the plug-in");
    f.logger.Severe("Missing desktop-file-install");
    const std::string report = f.dir.Path("report.txt");
    if (c.named) f.report_path = report;
    ScriptedDialogs dialogs(c.answers);
    f.Close(dialogs);
    EXPECT_THAT(dialogs.shown, ElementsAre(kProblemsQuestion));
    EXPECT_EQ(f.chose, c.chose);
    ASSERT_EQ(test::Exists(report), c.written);
    if (c.written) {
      EXPECT_EQ(test::ReadFile(report),
                "WARNING: Cannot run the self-installation of the plug-in\n"
                "SEVERE: Missing desktop-file-install\n");
    }
    // The closing work goes on whatever was answered.
    EXPECT_EQ(f.Preference("isEnableTARVENIX6.18.1"), "ENABLED");
  }
}

TEST(FinishPageTest, AStartUpFileThatCannotBeWrittenIsReportedAndTheRestGoesOn) {
  FinishFixture f;
  // A directory where the start-up file should be.
  std::filesystem::create_directories(f.Home(".profile"));
  // The parent directory does not exist, so the report cannot be opened for writing although the
  // user agreed to it.
  f.report_path = f.dir.Path("no such directory/report.txt");
  ScriptedDialogs dialogs({Answer::kYes});
  // The test logs no problem itself, so the question comes from the failure of the start-up file.
  // That file must therefore be tried before the problems are counted.
  f.Close(dialogs);
  EXPECT_TRUE(f.Logged("WARNING: Failed to set environmnt variable"));
  // The failure is itself a problem of the run; the report's file cannot be
  // written either, which is told.
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0], kProblemsQuestion);
  EXPECT_THAT(dialogs.shown[1], ::testing::StartsWith("[error] Error: "));
  EXPECT_THAT(dialogs.shown[1], ::testing::HasSubstr("report.txt"));
  EXPECT_TRUE(test::Exists(f.Install("Uninstaller/startuninstall.desktop")));
  EXPECT_EQ(f.Preference("isEnableTARVENIX6.18.1"), "ENABLED");
}

TEST(FinishPageTest, UninstallerLabelShrinksOnlyWhenItDoesNotFit) {
  struct Case {
    double text_width;
    int frame_width;
    double scale;
  };
  // The figures agree with a usable width of the frame less 180: 640 leaves 460, so 460 still fits
  // and 920 gives 460 / 920 = 0.5; 1280 leaves 1100, and 1100 / 2200 is 0.5 again. A text width of
  // 0 gives 1.0.
  const Case cases[] = {
      {300, 640, 1.0}, {460, 640, 1.0},  {920, 640, 0.5},
      {0, 640, 1.0},   {600, 1280, 1.0}, {2200, 1280, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.text_width) + " in " + std::to_string(c.frame_width));
    EXPECT_DOUBLE_EQ(FinishPage::FittedFontScale(c.text_width, c.frame_width), c.scale);
  }
  FinishFixture f;
  EXPECT_EQ(f.Page().UninstallerDirectory(), f.Install("Uninstaller"));
}

// The answer file saved from the finish page replays unattended: the pages
// recorded before it, its own element, the installation directory.
TEST(FinishPageTest, SavedAnswerFileReplaysUnattended) {
  FinishFixture f;
  f.data().panels = {test::Panel("target.panel", "QXTargetPanel"),
                     test::Panel("shortcut.panel", "QXShortcutPanel"),
                     test::Panel("finish.panel", "QXFinishPanel")};
  // Differs from the fixture's own directory, so a replay that ended up with that path would fail
  // the check at the end.
  const std::string target = f.dir.Path("replayed/Tarvenix");
  f.data().variables.Set("INSTALL_PATH", target);
  pugi::xml_node path_page =
      f.answers.AddPanel("com.bv.lumivane.install.QXTargetPanel", "target.panel");
  WriteInstallPathRecord(f.data(), path_page);
  f.answers.AddPanel("com.bv.lumivane.install.QXShortcutPanel", "shortcut.panel");

  // Inside the installation directory: removed again at uninstallation.
  std::filesystem::create_directories(target);
  const std::string inside = target + "/auto-install.xml";
  std::string err;
  ASSERT_TRUE(f.Page().SaveAnswerFile(inside, &err)) << err;
  EXPECT_THAT(f.data().uninstall.Files(), Contains(inside));
  const std::string outside = f.dir.Path("auto-install.xml");
  ASSERT_TRUE(f.Page().SaveAnswerFile(outside, &err)) << err;
  EXPECT_THAT(f.data().uninstall.Files(), Not(Contains(outside)));
  EXPECT_FALSE(f.Page().SaveAnswerFile(f.dir.Path("missing/auto-install.xml"), &err));
  EXPECT_THAT(err, ::testing::HasSubstr("missing/auto-install.xml"));
  EXPECT_EQ(f.Page().AnswerFileDirectory(), target);

  pugi::xml_document doc;
  ASSERT_TRUE(ReadAnswerFile(outside, &doc, &err)) << err;
  // The copy outside has been read by now. With the directory gone and the variable unset,
  // INSTALL_PATH can come back only from the recorded target page.
  std::filesystem::remove_all(target);
  f.data().variables.Unset("INSTALL_PATH");
  PanelRegistry registry;
  RegisterTarvenixPages(&registry, &f.state);
  DynamicVariables dynamic;
  PageSequence sequence(f.context, dynamic, BuiltInConditions(f.data().properties));
  std::vector<std::string> out, errors;
  AutomatedInstaller replay(
      f.context, registry, sequence, [&](const std::string& l) { out.push_back(l); },
      [&](const std::string& l) { errors.push_back(l); });
  EXPECT_EQ(replay.Run(doc, {}), kExitDone);
  EXPECT_EQ(f.data().variables.Get("INSTALL_PATH"), target);
  EXPECT_EQ(out.back(), "[ Unattended installation finished ]");
}

}  // namespace
}  // namespace tarvenix
