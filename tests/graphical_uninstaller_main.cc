// The uninstaller's window on a private desktop (tests/xvfb_session.h),
// through Uninstaller/uninstall.sh, the installed runtime and the bootstrap,
// driven with real keyboard and mouse input: the title and icon it has before
// anything is deleted, the question about the configuration directory, the
// refusal while the product runs, and the menu entry started the way a
// desktop starts it.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "tests/answer_files.h"
#include "tests/installer_user.h"
#include "tests/running_product.h"
#include "tests/wizard_driver.h"
#include "tests/xvfb_session.h"

namespace tarvenix::e2e {
namespace {

using test::Exists;
using test::ProcessResult;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;

constexpr char kRetitled[] = "Tarvenix uninstaller";
constexpr char kQuestionTitle[] = "Tarvenix Uninstaller";
constexpr char kRunningText[] =
    "Tarvenix is running, please close all instances before uninstalling";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class GraphicalUninstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    desktop = XvfbSession::Start({}, &err);
    ASSERT_TRUE(desktop) << err;
    dir = user.home() + "/Brevalon/Halvoria/Tar venix";
    ASSERT_NO_FATAL_FAILURE(Install());
  }

  // An unattended installation into `dir`, blanks in its path.
  void Install() {
    test::WriteFile(user.Scratch("answers.xml"), FullAnswerFile(dir));
    ProcessResult r = user.RunInstaller({user.Scratch("answers.xml")});
    ASSERT_EQ(r.exit_code, 0) << Describe(r);
    ASSERT_TRUE(Exists(dir + "/Uninstaller/uninstall.sh"));
    ASSERT_TRUE(Exists(dir + "/plugins/filemanager.jar"));
  }

  // uninstall.sh with `args`, as a double click starts it: no terminal.
  std::unique_ptr<BackgroundProcess> StartUninstaller(const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv = {dir + "/Uninstaller/uninstall.sh"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string err;
    std::unique_ptr<BackgroundProcess> run = StartOnDesktop(user, *desktop, argv, &err);
    EXPECT_TRUE(run) << err;
    return run;
  }

  // The visible windows whose title matches `title` (xdotool matches
  // regardless of case).
  std::vector<std::string> Windows(const std::string& title) const {
    return Lines(desktop->Run({"xdotool", "search", "--onlyvisible", "--name", title}).out);
  }

  // The uninstaller's window once the listener has retitled it; empty when
  // that does not happen within a minute.
  std::string WaitForRetitledWindow() const {
    const std::string any = "^(Uninstaller|" + std::string(kRetitled) + ")$";
    const std::string window = desktop->WaitForWindow(any);
    if (window.empty()) return "";
    for (int i = 0; i < 600; ++i) {
      if (desktop->WindowTitle(window) == kRetitled) return window;
      ::usleep(100 * 1000);
    }
    return "";
  }

  // A window titled exactly `title` other than `besides`, waiting for it.
  std::string WaitForOtherWindow(const std::string& title, const std::string& besides) const {
    for (int i = 0; i < 600; ++i) {
      for (const std::string& w : Windows("^" + title + "$")) {
        if (w != besides && desktop->WindowTitle(w) == title) return w;
      }
      ::usleep(100 * 1000);
    }
    return "";
  }

  // Whether the push button `name` has the keyboard focus within a few
  // seconds (the accessible states follow the focus a little later).
  bool ButtonFocused(const std::string& name) const {
    for (int i = 0; i < 20; ++i) {
      std::optional<AccessibleObject> button =
          desktop->WaitForAccessible("", "push button", name, std::chrono::seconds(0));
      if (button && button->Has("focused")) return true;
      ::usleep(100 * 1000);
    }
    return false;
  }

  std::string Property(const std::string& window, const std::string& name) const {
    return desktop->Run({"xprop", "-id", window, name}).out;
  }

  InstallerUser user;
  std::unique_ptr<XvfbSession> desktop;
  std::string dir;
};

// The whole uninstallation in the window, with and without the user's
// configuration directory: the window carries the product's title and icon
// before Uninstall is pressed; the configuration question is a dialog over
// it with No preselected, so Enter keeps the directory and a click on Yes
// deletes it; Quit on the report ends with status 0.
TEST_F(GraphicalUninstallerTest, UninstallsInTheWindowAndAsksAboutTheConfiguration) {
  enum class Answer { kNotAsked, kEnterKeeps, kClickYes };
  const struct {
    const char* label;
    Answer answer;
  } cases[] = {
      {"no configuration directory", Answer::kNotAsked},
      {"Enter answers No", Answer::kEnterKeeps},
      {"Yes deletes it", Answer::kClickYes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.answer != Answer::kNotAsked) {
      test::WriteFile(user.home() + "/.tarvenix/proxy.properties", "proxy=1");
    }
    if (!Exists(dir)) ASSERT_NO_FATAL_FAILURE(Install());

    std::unique_ptr<BackgroundProcess> run = StartUninstaller();
    ASSERT_TRUE(run);
    const std::string window = WaitForRetitledWindow();
    ASSERT_FALSE(window.empty()) << run->ErrSoFar();
    EXPECT_EQ(desktop->WindowTitle(window), kRetitled);
    // The product icon, at the sizes window managers use.
    EXPECT_THAT(Property(window, "_NET_WM_ICON"), HasSubstr("Icon (48 x 48)"));
    EXPECT_TRUE(Exists(dir + "/plugins/filemanager.jar")) << "deleted before the question";
    ASSERT_TRUE(desktop->WaitForAccessible("", "push button", "Uninstall"));
    ASSERT_TRUE(desktop->Key(window, {}));
    EXPECT_TRUE(ButtonFocused("Uninstall"));
    EXPECT_THAT(RolesAndNames(WindowObjects(desktop->AccessibleTree(), kRetitled)),
                IsSupersetOf(std::vector<std::string>{"label\t" + dir, "push button\tQuit",
                                                      "progress bar\tUninstallation progress"}));

    ASSERT_TRUE(desktop->Key(window, {"Return"}));
    if (c.answer != Answer::kNotAsked) {
      const std::string question = WaitForOtherWindow(kQuestionTitle, window);
      ASSERT_FALSE(question.empty()) << run->ErrSoFar();
      // Over the uninstaller's window: transient for it.
      std::ostringstream hex;
      hex << std::hex << std::stoul(window);
      EXPECT_THAT(Property(question, "WM_TRANSIENT_FOR"), HasSubstr("0x" + hex.str()));
      EXPECT_THAT(Property(question, "_NET_WM_STATE"), HasSubstr("_NET_WM_STATE_MODAL"));
      // Given the focus, as a window manager gives it a new dialog, the
      // dialog has No preselected.
      ASSERT_TRUE(desktop->Key(question, {}));
      EXPECT_TRUE(ButtonFocused("No")) << "No is not preselected";
      EXPECT_THAT(RolesAndNames(WindowObjects(desktop->AccessibleTree(), kQuestionTitle)),
                  IsSupersetOf(std::vector<std::string>{
                      "push button\tYes", "label\tDo you want to delete " + user.home() +
                                              "/.tarvenix Warning you will loose all "
                                              "your Tarvenix proxy and updater "
                                              "configuration"}));
      if (c.answer == Answer::kEnterKeeps) {
        ASSERT_TRUE(desktop->Key(question, {"Return"}));
      } else {
        std::optional<AccessibleObject> yes = desktop->WaitForAccessible("", "push button", "Yes");
        ASSERT_TRUE(yes);
        ASSERT_TRUE(desktop->Click(*yes));
      }
    }
    std::optional<AccessibleObject> finished = desktop->WaitForAccessible(
        "", "label", "Uninstallation finished", std::chrono::seconds(120));
    ASSERT_TRUE(finished) << run->ErrSoFar();
    EXPECT_TRUE(Windows("^" + std::string(kQuestionTitle) + "$").size() <= 1) << "question open";
    ASSERT_TRUE(desktop->Key(window, {}));
    EXPECT_TRUE(ButtonFocused("Quit"));
    ASSERT_TRUE(desktop->Key(window, {"Return"}));
    ProcessResult r = run->Wait(std::chrono::seconds(60));
    EXPECT_EQ(r.exit_code, 0) << Describe(r);
    EXPECT_THAT(r.out, HasSubstr("Uninstallation finished."));
    EXPECT_FALSE(Exists(dir)) << Describe(r);
    EXPECT_FALSE(Exists(user.home() + "/Brevalon"));
    EXPECT_FALSE(Exists(user.MenuEntryPath()));
    if (c.answer != Answer::kNotAsked) {
      EXPECT_EQ(Exists(user.home() + "/.tarvenix"), c.answer == Answer::kEnterKeeps);
    }
    EXPECT_TRUE(desktop->WaitForNoWindow("^" + std::string(kRetitled) + "$"));
  }
}

// Quit before Uninstall deletes nothing and ends with status 0.
TEST_F(GraphicalUninstallerTest, QuitBeforeUninstallDeletesNothing) {
  std::unique_ptr<BackgroundProcess> run = StartUninstaller();
  ASSERT_TRUE(run);
  const std::string window = WaitForRetitledWindow();
  ASSERT_FALSE(window.empty()) << run->ErrSoFar();
  std::optional<AccessibleObject> quit = desktop->WaitForAccessible("", "push button", "Quit");
  ASSERT_TRUE(quit);
  ASSERT_TRUE(desktop->Click(*quit));
  ProcessResult r = run->Wait(std::chrono::seconds(60));
  EXPECT_EQ(r.exit_code, 0) << Describe(r);
  EXPECT_THAT(r.out, HasSubstr("nothing was deleted"));
  EXPECT_TRUE(Exists(dir + "/plugins/filemanager.jar"));
  EXPECT_TRUE(Exists(dir + "/Uninstaller/uninstaller.jar"));
}

// With -f nobody is asked: the deletion starts as the window shows, and the
// window ends on its report, which names the user's file kept beside the
// product.
TEST_F(GraphicalUninstallerTest, WithForceTheDeletionStartsByItselfAndEndsOnTheReport) {
  test::WriteFile(dir + "/mine.txt", "mine");
  std::unique_ptr<BackgroundProcess> run = StartUninstaller({"-f"});
  ASSERT_TRUE(run);
  const std::string window = WaitForRetitledWindow();
  ASSERT_FALSE(window.empty()) << run->ErrSoFar();
  ASSERT_TRUE(
      desktop->WaitForAccessible("", "label", "Uninstallation finished", std::chrono::seconds(120)))
      << run->ErrSoFar();
  EXPECT_FALSE(Exists(dir + "/plugins/filemanager.jar"));
  std::optional<AccessibleObject> report =
      desktop->WaitForAccessible("", "text", "Files left behind", std::chrono::seconds(5));
  ASSERT_TRUE(report);
  EXPECT_TRUE(report->Has("showing"));
  EXPECT_GT(report->extents.height, 0);
  ASSERT_TRUE(desktop->Key(window, {"Escape"}));
  ProcessResult r = run->Wait(std::chrono::seconds(60));
  EXPECT_EQ(r.exit_code, 0) << Describe(r);
  EXPECT_THAT(r.out, HasSubstr("Not deleted: " + dir + "/mine.txt: "));
  EXPECT_THAT(test::Entries(dir), ::testing::ElementsAre("mine.txt"));
}

// While the product runs the uninstaller refuses in an "Uninstallation
// error" box over its window; OK ends the run with status 1 and nothing of
// the installation deleted.
TEST_F(GraphicalUninstallerTest, RefusesInABoxWhileTheProductRuns) {
  RunningProduct product;
  ASSERT_TRUE(product.Start(dir, user.home()));
  std::unique_ptr<BackgroundProcess> run = StartUninstaller();
  ASSERT_TRUE(run);
  const std::string window = WaitForRetitledWindow();
  ASSERT_FALSE(window.empty()) << run->ErrSoFar();
  ASSERT_TRUE(desktop->Key(window, {"Return"}));
  const std::string box = WaitForOtherWindow("Uninstallation error", window);
  ASSERT_FALSE(box.empty()) << run->ErrSoFar();
  ASSERT_TRUE(desktop->WaitForAccessible("", "label", kRunningText)) << run->ErrSoFar();
  EXPECT_THAT(
      RolesAndNames(WindowObjects(desktop->AccessibleTree(), "Uninstallation error")),
      IsSupersetOf(std::vector<std::string>{"label\t" + std::string(kRunningText), "icon\tError"}));
  std::optional<AccessibleObject> ok = desktop->WaitForAccessible("", "push button", "OK");
  ASSERT_TRUE(ok);
  ASSERT_TRUE(desktop->Click(*ok));
  ProcessResult r = run->Wait(std::chrono::seconds(60));
  EXPECT_EQ(r.exit_code, 1) << Describe(r);
  EXPECT_THAT(r.out, ::testing::Not(HasSubstr("Uninstallation finished.")));
  EXPECT_TRUE(Exists(dir + "/plugins/filemanager.jar"));
  EXPECT_FALSE(Exists(dir + "/plugins/filemanager.jar1"));
  EXPECT_TRUE(Exists(dir + "/Uninstaller/uninstaller.jar"));
  EXPECT_TRUE(Exists(user.MenuEntryPath()));
}

// The uninstaller's menu entry, started by a desktop-entry launcher as a
// menu starts it (its Exec line, no terminal), opens the window, and the
// uninstallation runs through it.
TEST_F(GraphicalUninstallerTest, TheMenuEntryOpensTheWindow) {
  const std::string entry = dir + "/Uninstaller/startuninstall.desktop";
  ASSERT_THAT(test::ReadFile(entry), HasSubstr("Terminal=false\n"));
  test::ProcessOptions options;
  options.cwd = user.home();
  options.env = desktop->Env(user.Env());
  // The launcher returns at once; the uninstaller it started keeps its
  // output streams, which end with it.
  std::string err;
  std::unique_ptr<BackgroundProcess> launch =
      BackgroundProcess::Start({"gio", "launch", entry}, options, &err);
  ASSERT_TRUE(launch) << err;
  const std::string window = WaitForRetitledWindow();
  ASSERT_FALSE(window.empty()) << "no uninstaller window after gio launch: " << launch->ErrSoFar();
  ASSERT_TRUE(desktop->WaitForAccessible("", "push button", "Uninstall"));
  ASSERT_TRUE(desktop->Key(window, {"Return"}));
  ASSERT_TRUE(desktop->WaitForAccessible("", "label", "Uninstallation finished",
                                         std::chrono::seconds(120)));
  ASSERT_TRUE(desktop->Key(window, {"Return"}));
  EXPECT_TRUE(desktop->WaitForNoWindow("^" + std::string(kRetitled) + "$"));
  ProcessResult r = launch->Wait(std::chrono::seconds(60));
  EXPECT_EQ(r.exit_code, 0) << Describe(r);
  EXPECT_THAT(r.out, HasSubstr("Uninstallation finished.")) << Describe(r);
  EXPECT_FALSE(Exists(dir));
}

// A display that is named but cannot be opened: one line, then the console
// form as without a display (with -f it uninstalls; without, nobody at a
// terminal can answer: status 1 and nothing deleted).
TEST_F(GraphicalUninstallerTest, ADisplayThatCannotBeOpenedLeavesTheConsoleForm) {
  const struct {
    std::vector<std::string> args;
    int status;
    bool deleted;
  } cases[] = {{{"-f"}, 0, true}, {{}, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no argument" : c.args.front());
    if (!Exists(dir)) ASSERT_NO_FATAL_FAILURE(Install());
    test::ProcessOptions options;
    options.cwd = user.Scratch("");
    options.env = user.Env();
    options.env["DISPLAY"] = ":4711";
    std::vector<std::string> argv = {dir + "/Uninstaller/uninstall.sh"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ProcessResult r = test::RunProcess(argv, options);
    EXPECT_EQ(r.exit_code, c.status) << Describe(r);
    EXPECT_THAT(r.err, HasSubstr("The uninstaller window is not available (cannot open display "
                                 ":4711); continuing in console form.\n"))
        << Describe(r);
    EXPECT_EQ(!Exists(dir), c.deleted) << Describe(r);
  }
}

}  // namespace
}  // namespace tarvenix::e2e
