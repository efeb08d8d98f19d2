// Whole graphical installations as a user at a desktop makes them, through
// the launcher, the delivered runtime and the bootstrap, on a private desktop
// (tests/xvfb_session.h), with real key presses and clicks: what they leave is
// what the console installation leaves, plus what only the graphical form
// records; the path page's questions; the answer file saved at the end
// replays unattended.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <pugixml.hpp>

#include "common/test_support.h"
#include "tests/installed_tree.h"
#include "tests/installer_user.h"
#include "tests/wizard_driver.h"
#include "tests/xvfb_session.h"

namespace tarvenix::e2e {
namespace {

using test::Entries;
using test::Exists;
using test::ProcessResult;
using ::testing::IsEmpty;

constexpr char kPrefsNode[] = "/com/bv/library/analyticscore";
constexpr char kTargetPanel[] = "com.bv.lumivane.install.QXTargetPanel";
constexpr char kWelcome[] = "Welcome to the Installation of Tarvenix 6.18.1";
constexpr char kLicence[] = "Tarvenix License agreement";
constexpr char kConsent[] = "BV Privacy and Terms of Use";
constexpr char kPath[] = "Tarvenix Installation path";
constexpr char kProgress[] = "Tarvenix Package installation";
constexpr char kFinish[] = "Tarvenix Installation done";

// What every finished installation leaves, whatever the mode: the payload,
// the runtime, the uninstaller, the product's menu entry (valid), and a
// product that starts from its own runtime.
void ExpectWorkingInstallation(const InstallerUser& user, const std::string& dir) {
  SCOPED_TRACE("installation " + dir);
  EXPECT_EQ(InstallationFaults(dir), std::vector<std::string>{});
  ASSERT_TRUE(Exists(user.MenuEntryPath())) << user.MenuEntryPath();
  ProcessResult valid = user.Run({"desktop-file-validate", user.MenuEntryPath()});
  EXPECT_EQ(valid.exit_code, 0) << Describe(valid);
  ProcessResult product = user.Run({dir + "/Tarvenix", "x.ioc"});
  EXPECT_EQ(product.exit_code, 0) << Describe(product);
  EXPECT_NE(product.out.find("Tarvenix 6.18.1\n"), std::string::npos) << product.out;
  ProcessResult jar = user.Run({"unzip", "-l", dir + "/Uninstaller/uninstaller.jar"});
  EXPECT_NE(jar.out.find(" install.log\n"), std::string::npos) << jar.out;
}

// The wizard of one user on one desktop, driven page by page.
class Wizard {
 public:
  explicit Wizard(const InstallerUser& user, int scale = 1) {
    std::string err;
    desktop_ = XvfbSession::Start({scale}, &err);
    EXPECT_TRUE(desktop_) << err;
    if (!desktop_) return;
    run_ = StartWizard(user, *desktop_, &err);
    EXPECT_TRUE(run_) << err;
    if (!run_) return;
    frame_ = desktop_->WaitForWindow(kFrameTitle);
    EXPECT_FALSE(frame_.empty()) << run_->ErrSoFar();
  }

  bool ok() const { return !frame_.empty(); }
  XvfbSession& desktop() { return *desktop_; }
  BackgroundProcess& run() { return *run_; }
  const std::string& frame() const { return frame_; }

  // Waits for the page, whose heading and buttons a screen reader must find
  // by role and name, then presses `keys` in the frame.
  ::testing::AssertionResult OnPage(const std::string& heading,
                                    const std::vector<std::string>& keys = {}) {
    PageSeen seen = WaitForPage(*desktop_, heading);
    if (!seen.heading) {
      return ::testing::AssertionFailure() << "no page " << heading << "\n" << run_->ErrSoFar();
    }
    if (!seen.previous || !seen.next || !seen.quit) {
      return ::testing::AssertionFailure() << "Previous, Next or Quit unnamed on " << heading;
    }
    if (!keys.empty() && !desktop_->Key(frame_, keys)) {
      return ::testing::AssertionFailure() << "keys not sent on " << heading;
    }
    return ::testing::AssertionSuccess();
  }

  // From the welcome page to the path page: Enter, Space on the licence's
  // check box, a click on the consent's check box.
  ::testing::AssertionResult ToThePathPage() {
    if (auto r = OnPage(kWelcome, {"Return"}); !r) return r;
    if (auto r = OnPage(kLicence, {"space"}); !r) return r;
    if (!WaitForSensitiveButton(*desktop_, "Next")) {
      return ::testing::AssertionFailure() << "Next stays locked on the licence";
    }
    if (!desktop_->Key(frame_, {"Return"})) return ::testing::AssertionFailure();
    if (auto r = OnPage(kConsent); !r) return r;
    std::optional<AccessibleObject> accept = desktop_->WaitForAccessible(
        "", "check box", "I have read and understood the BV Terms of Use.");
    if (!accept || !desktop_->Click(*accept)) {
      return ::testing::AssertionFailure() << "no consent check box to click";
    }
    if (!WaitForSensitiveButton(*desktop_, "Next")) {
      return ::testing::AssertionFailure() << "Next stays locked on the consent page";
    }
    if (!desktop_->Key(frame_, {"Return"})) return ::testing::AssertionFailure();
    return OnPage(kPath);
  }

  // Replaces the path page's field with `path` and presses Enter.
  bool EnterPath(const std::string& path) {
    return desktop_->Key(frame_, {"ctrl+a", "BackSpace"}) && desktop_->Type(frame_, path) &&
           desktop_->Key(frame_, {"Return"});
  }

  // The dialog titled `title` over the frame, with its text.
  std::string WaitForDialog(const std::string& title, std::string* text) {
    return e2e::WaitForDialog(*desktop_, title, text);
  }

 private:
  std::unique_ptr<XvfbSession> desktop_;
  std::unique_ptr<BackgroundProcess> run_;
  std::string frame_;
};

// (a) A whole installation with the keyboard and the mouse into a directory
// whose name holds a blank; the finish page's answer file is saved through its
// file chooser and Done leaves without a question. The installation is the
// console's, plus the accepted licence version in the preferences and the
// exported path in .profile; (d) the saved answer file installs the same
// unattended into another directory.
TEST(GraphicalInstallationTest, ACompleteInstallationAndItsAnswerFile) {
  InstallerUser user;
  Wizard wizard(user);
  ASSERT_TRUE(wizard.ok());
  const std::string dir = user.Scratch("Graphical Tarvenix");
  const std::string answers = user.Scratch("saved answers.xml");

  ASSERT_TRUE(wizard.ToThePathPage());
  ASSERT_TRUE(wizard.EnterPath(dir));
  std::string text;
  const std::string notice = wizard.WaitForDialog("Message", &text);
  ASSERT_FALSE(notice.empty()) << "no notice that the directory will be created";
  EXPECT_THAT(text, ::testing::StartsWith("The target directory will be created:"));
  EXPECT_THAT(text, ::testing::EndsWith(" " + dir));
  ASSERT_TRUE(wizard.desktop().Key(notice, {"Return"}));

  ASSERT_TRUE(wizard.OnPage(kProgress));
  // Unpacking ends with Next unlocked; Enter goes on.
  ASSERT_TRUE(WaitForSensitiveButton(wizard.desktop(), "Next", std::chrono::seconds(180)))
      << wizard.run().ErrSoFar();
  ASSERT_TRUE(wizard.desktop().Key(wizard.frame(), {"Return"}));

  PageSeen finish = WaitForPage(wizard.desktop(), kFinish, "Done");
  ASSERT_TRUE(finish.heading && finish.previous && finish.next && finish.quit)
      << wizard.run().ErrSoFar();
  std::optional<AccessibleObject> save = wizard.desktop().WaitForAccessible(
      "", "push button", "Generate an automatic installation script");
  ASSERT_TRUE(save);
  ASSERT_TRUE(wizard.desktop().Click(*save));
  const std::string chooser =
      wizard.desktop().WaitForWindow("^Generate an automatic installation script$");
  ASSERT_FALSE(chooser.empty()) << "no file chooser";
  // The name field has the focus and takes a whole path.
  ASSERT_TRUE(wizard.desktop().Key(chooser, {"ctrl+a", "BackSpace"}));
  ASSERT_TRUE(wizard.desktop().Type(chooser, answers));
  ASSERT_TRUE(wizard.desktop().Key(chooser, {"Return"}));
  ASSERT_TRUE(wizard.desktop().WaitForNoWindow("^Generate an automatic installation script$"));
  ASSERT_TRUE(Exists(answers)) << "no answer file saved";

  // Closing is allowed now: Done asks nothing.
  ASSERT_TRUE(wizard.desktop().Click(*finish.quit));
  ProcessResult r = wizard.run().Wait(std::chrono::seconds(120));
  EXPECT_EQ(r.exit_code, 0) << Describe(r);
  EXPECT_TRUE(wizard.desktop().WaitForNoWindow(kQuitTitle, std::chrono::seconds(0)));

  ExpectWorkingInstallation(user, dir);
  std::map<std::string, std::string> preferences = user.Preferences(kPrefsNode);
  EXPECT_EQ(preferences["TARVENIXANALYTICSLICENCE"], "true");
  EXPECT_EQ(preferences["isEnableTARVENIX6.18.1"], "ENABLED");
  EXPECT_FALSE(preferences["TarvenixLicenseTEMP"].empty()) << "no accepted licence recorded";
  // The shell start-up file exports the installation's place to a login shell.
  ProcessResult exported =
      user.Run({"/bin/bash", "-c", ". \"$HOME/.profile\" && printf '%s' \"$Tarvenix_PATH\""});
  EXPECT_EQ(exported.exit_code, 0) << Describe(exported);
  EXPECT_EQ(exported.out, dir);
  EXPECT_THAT(Entries(user.tmp()), IsEmpty()) << "temporary files left";

  // (d) The saved file names the directory chosen; replayed elsewhere by
  // another user it installs again.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(answers.c_str())) << answers;
  pugi::xml_node path = doc.child("AutomatedInstallation").child(kTargetPanel).child("installpath");
  EXPECT_EQ(std::string(path.text().get()), dir);
  InstallerUser other;
  const std::string replayed = other.Scratch("Replayed Tarvenix");
  path.text().set(replayed.c_str());
  const std::string copy = other.Scratch("auto-install.xml");
  ASSERT_TRUE(doc.save_file(copy.c_str()));
  ProcessResult replay = other.RunInstaller({copy});
  ASSERT_EQ(replay.exit_code, 0) << Describe(replay);
  ExpectWorkingInstallation(other, replayed);
}

// (b) The path page's questions, each answered from the keyboard: a file is
// refused; a directory that holds files is warned about with Yes
// preselected, and when it is not an earlier installation it is refused; a
// new directory is announced with OK preselected, and Cancel stays. Every
// refusal keeps the path page with nothing written.
TEST(GraphicalInstallationTest, ThePathPagesDialogs) {
  InstallerUser user;
  test::WriteFile(user.Scratch("a file"), "x");
  test::WriteFile(user.Scratch("full/notes.txt"), "mine");
  struct Step {
    const char* label;
    std::string path;
    std::string title;
    std::string text;               // the box's text, from its start
    std::vector<std::string> keys;  // the answers, in the box
    std::string refusal;            // the start of a refusal that follows in a box of its own
  };
  const Step steps[] = {
      {"a file",
       user.Scratch("a file"),
       "Error",
       "You have entered a path to a file. Please select a path to a new or existing directory.",
       {"Return"},
       ""},
      {"a directory with files, No",
       user.Scratch("full"),
       "Warning!",
       "The directory already exists! Are you sure you want to install here and possibly "
       "overwrite existing files?",
       {"Tab", "Return"},
       ""},
      {"a directory with files, Yes",
       user.Scratch("full"),
       "Warning!",
       "The directory already exists!",
       {"Return"},
       "Invalid installation directory"},
      {"a new directory, Cancel",
       user.Scratch("new"),
       "Message",
       "The target directory will be created:",
       {"Tab", "Return"},
       ""},
  };
  Wizard wizard(user);
  ASSERT_TRUE(wizard.ok());
  ASSERT_TRUE(wizard.ToThePathPage());
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    ASSERT_TRUE(wizard.EnterPath(step.path));
    std::string text;
    const std::string box = wizard.WaitForDialog(step.title, &text);
    ASSERT_FALSE(box.empty()) << "no box " << step.title << "\n" << wizard.run().ErrSoFar();
    EXPECT_THAT(text, ::testing::StartsWith(step.text));
    if (step.title == "Warning!") {
      std::optional<AccessibleObject> yes =
          FindAccessible(wizard.desktop().AccessibleTree(), "push button", "Yes");
      ASSERT_TRUE(yes);
      EXPECT_TRUE(yes->Has("is default")) << "Yes is not preselected";
    }
    ASSERT_TRUE(wizard.desktop().Key(box, step.keys));
    if (!step.refusal.empty()) {
      // The rights check's refusal follows, in a box of its own.
      bool found = false;
      for (int i = 0; i < 100 && !found; ++i) {
        for (const AccessibleObject& o : wizard.desktop().AccessibleTree()) {
          if (o.role == "label" && o.name.starts_with(step.refusal)) found = true;
        }
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
      ASSERT_TRUE(found) << "no refusal";
      std::optional<AccessibleObject> ok =
          wizard.desktop().WaitForAccessible("", "push button", "OK");
      ASSERT_TRUE(ok);
      ASSERT_TRUE(wizard.desktop().Click(*ok));
    }
    EXPECT_TRUE(wizard.desktop().WaitForNoWindow("^" + step.title + "$"));
    ASSERT_TRUE(wizard.OnPage(kPath)) << "the path page was left";
  }
  EXPECT_FALSE(Exists(user.Scratch("new")));
  EXPECT_EQ(test::ReadFile(user.Scratch("full/notes.txt")), "mine");
  EXPECT_THAT(Entries(user.Scratch("full")), ::testing::ElementsAre("notes.txt"));

  ASSERT_TRUE(wizard.desktop().Key(wizard.frame(), {"Escape"}));
  const std::string question = wizard.desktop().WaitForWindow(kQuitTitle);
  ASSERT_FALSE(question.empty());
  ASSERT_TRUE(wizard.desktop().Key(question, {"alt+y"}));
  ProcessResult r = wizard.run().Wait(std::chrono::seconds(60));
  EXPECT_EQ(r.exit_code, 0) << Describe(r);
}

}  // namespace
}  // namespace tarvenix::e2e
