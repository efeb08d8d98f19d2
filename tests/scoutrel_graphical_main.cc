// The sibling product's installer and uninstaller in their windows, on a
// private desktop (tests/xvfb_session.h) with real input events: the path
// page refuses a directory holding only db/extra_templates and takes a new
// one, the finish page writes Scoutrel's uninstaller entry without exporting
// anything or recording a preference, and the uninstaller's window and
// question carry Scoutrel's names.

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/test_support.h"
#include "tests/installed_tree.h"
#include "tests/installer_user.h"
#include "tests/scoutrel_installation.h"
#include "tests/wizard_driver.h"
#include "tests/xvfb_session.h"

namespace tarvenix::e2e {
namespace {

using test::Exists;
using test::ProcessResult;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;

// A regular expression, unlike the page headings below; the title may end in a space or not.
constexpr char kFrame[] = "^Scoutrel Installation Wizard ?$";
constexpr char kPath[] = "Scoutrel Installation path";
constexpr char kProgress[] = "Scoutrel Package installation";
constexpr char kFinish[] = "Scoutrel Installation done";
// The main window's title, with a small u. The question box has a capital one, and that letter is
// all that tells the two titles apart.
constexpr char kRetitled[] = "Scoutrel uninstaller";
constexpr char kQuestionTitle[] = "Scoutrel Uninstaller";

// Every path below `root`, relative; none when `root` is missing.
std::set<std::string> TreeOf(const std::string& root) {
  // Only names are gathered, so comparing two results shows files added or removed but not changed
  // contents. An error during the walk ends it with the paths found until then.
  std::set<std::string> paths;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    paths.insert(std::filesystem::relative(it->path(), root).string());
  }
  return paths;
}

// One wizard run covers both cases: the refused directory first, then a new one typed into the
// same page, which also shows that a refusal leaves the wizard usable.
TEST(ScoutrelGraphicalTest, TheWizardRefusesTemplatesAndPublishesNothing) {
  InstallerUser user;
  const std::string templates = user.Scratch("Templates Only");
  test::WriteFile(templates + "/db/extra_templates/mine.tpl", "mine");
  // Taken before the wizard starts, to show later that the refused attempt left nothing behind in
  // the directory.
  const std::set<std::string> before = TreeOf(templates);
  const std::string dir = user.Scratch("Graphical Scoutrel");

  std::string err;
  std::unique_ptr<XvfbSession> desktop = XvfbSession::Start({}, &err);
  ASSERT_TRUE(desktop) << err;
  std::unique_ptr<BackgroundProcess> run =
      StartOnDesktop(user, *desktop, {test::DistPath(kScoutrelInstaller)}, &err);
  ASSERT_TRUE(run) << err;
  const std::string frame = desktop->WaitForWindow(kFrame);
  ASSERT_FALSE(frame.empty()) << run->ErrSoFar();

  // The directory of templates: the overwrite warning, Yes, then the refusal
  // in a box of its own; the page stays.
  ASSERT_TRUE(WaitForPage(*desktop, kPath).heading) << run->ErrSoFar();
  // The field already holds a proposed path; selecting and deleting it first keeps the typed one
  // from being appended to it.
  ASSERT_TRUE(desktop->Key(frame, {"ctrl+a", "BackSpace"}) && desktop->Type(frame, templates) &&
              desktop->Key(frame, {"Return"}));
  std::string text;
  const std::string warning = WaitForDialog(*desktop, "Warning!", &text);
  ASSERT_FALSE(warning.empty()) << run->ErrSoFar();
  ASSERT_TRUE(desktop->Key(warning, {"Return"}));
  const std::string refusal = WaitForDialog(*desktop, "Installation error", &text);
  ASSERT_FALSE(refusal.empty()) << run->ErrSoFar();
  EXPECT_EQ(text, kScoutrelForeignText);
  ASSERT_TRUE(desktop->Key(refusal, {"Return"}));
  // The box has to be gone before the page is looked for again, so that the next keys go to the
  // frame and not to a dialog that is still closing.
  ASSERT_TRUE(desktop->WaitForNoWindow("^Installation error$"));
  ASSERT_TRUE(WaitForPage(*desktop, kPath).heading) << "the path page was left";
  EXPECT_EQ(TreeOf(templates), before);

  // A new directory: announced, then installed.
  ASSERT_TRUE(desktop->Key(frame, {"ctrl+a", "BackSpace"}) && desktop->Type(frame, dir) &&
              desktop->Key(frame, {"Return"}));
  const std::string notice = WaitForDialog(*desktop, "Message", &text);
  ASSERT_FALSE(notice.empty()) << run->ErrSoFar();
  ASSERT_TRUE(desktop->Key(notice, {"Return"}));
  ASSERT_TRUE(WaitForPage(*desktop, kProgress).heading) << run->ErrSoFar();
  // Next becomes usable once the packs are unpacked, hence the long limit; a Return sent earlier
  // would not turn the page.
  ASSERT_TRUE(WaitForSensitiveButton(*desktop, "Next", std::chrono::seconds(180)))
      << run->ErrSoFar();
  ASSERT_TRUE(desktop->Key(frame, {"Return"}));
  PageSeen finish = WaitForPage(*desktop, kFinish, "Done");
  // `finish.quit` is dereferenced for the click below, so the test has to stop here if the button
  // was not found.
  ASSERT_TRUE(finish.heading && finish.quit) << run->ErrSoFar();
  EXPECT_TRUE(desktop->WaitForAccessible("", "label", dir + "/Uninstaller"));
  EXPECT_TRUE(
      desktop->WaitForAccessible("", "push button", "Generate an automatic installation script"));
  // Done waits for the closing work, which holds the frame's input meanwhile.
  ASSERT_TRUE(WaitForSensitiveButton(*desktop, "Done"));
  ASSERT_TRUE(desktop->Click(*finish.quit));
  // The files and preferences are checked only after the process has ended, when nothing can be
  // written any more.
  ProcessResult r = run->Wait(std::chrono::seconds(120));
  EXPECT_EQ(r.exit_code, 0) << Describe(r);

  // Compared with an empty list instead of testing for emptiness, so that a failure prints the
  // faults themselves.
  EXPECT_EQ(ScoutrelInstallationFaults(dir, /*uninstaller_entry=*/true),
            std::vector<std::string>{});
  const std::vector<std::string> entry = FileLines(dir + "/Uninstaller/startuninstall.desktop");
  // Guards the index below: the comment is expected on the third line of the entry.
  ASSERT_GE(entry.size(), 3u);
  EXPECT_EQ(entry[2], kScoutrelEntryComment);
  EXPECT_FALSE(Exists(user.home() + "/.profile")) << "the directory was exported";
  EXPECT_EQ(user.Preferences(kAnalyticsNode), (std::map<std::string, std::string>{}));
}

// The installation is made unattended from an answer file, so only the uninstaller needs the
// desktop.
TEST(ScoutrelGraphicalTest, TheUninstallerWindowIsScoutrels) {
  InstallerUser user;
  const std::string dir = user.home() + "/Brevalon/Halvoria/Scoutrel";
  test::WriteFile(user.Scratch("answers.xml"), ScoutrelAnswerFile(dir));
  ProcessResult installed = RunScoutrelInstaller(user, {user.Scratch("answers.xml")});
  ASSERT_EQ(installed.exit_code, 0) << Describe(installed);
  // Stands for the user's configuration, which the question offers to delete. It must still be
  // there at the end, since the answer is No.
  test::WriteFile(user.home() + "/.scoutrel/proxy.properties", "proxy=1");

  std::string err;
  std::unique_ptr<XvfbSession> desktop = XvfbSession::Start({}, &err);
  ASSERT_TRUE(desktop) << err;
  std::unique_ptr<BackgroundProcess> run =
      StartOnDesktop(user, *desktop, {dir + "/Uninstaller/uninstall.sh"}, &err);
  ASSERT_TRUE(run) << err;
  // The window can be caught under its first, general title or already under the product's own, so
  // either is accepted here and the change is awaited separately.
  const std::string window =
      desktop->WaitForWindow("^(Uninstaller|" + std::string(kRetitled) + ")$");
  ASSERT_FALSE(window.empty()) << run->ErrSoFar();
  bool retitled = false;
  // Up to 600 rounds of 100 ms, about a minute, for the new title to appear.
  for (int i = 0; i < 600 && !retitled; ++i) {
    retitled = desktop->WindowTitle(window) == kRetitled;
    if (!retitled) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(retitled) << desktop->WindowTitle(window);
  ASSERT_TRUE(desktop->WaitForAccessible("", "push button", "Uninstall"));
  ASSERT_TRUE(desktop->Key(window, {"Return"}));

  // The question names Scoutrel's configuration; Enter answers No.
  const std::string question = desktop->WaitForWindow("^" + std::string(kQuestionTitle) + "$");
  ASSERT_FALSE(question.empty()) << run->ErrSoFar();
  // Spelled exactly as the label shows it, with this user's home directory filled in, because the
  // whole text is compared.
  const std::string asked = "Do you want to delete " + user.home() +
                            "/.scoutrel Warning you will loose all your Scoutrel proxy and "
                            "updater configuration";
  ASSERT_TRUE(desktop->WaitForAccessible("", "label", asked)) << run->ErrSoFar();
  // Narrows the check to the question's own window, where the wait above names no window. Objects
  // are written as role, tab, name, and the superset match leaves room for the buttons and
  // whatever else the box holds.
  EXPECT_THAT(RolesAndNames(WindowObjects(desktop->AccessibleTree(), kQuestionTitle)),
              IsSupersetOf(std::vector<std::string>{"label\t" + asked}));
  ASSERT_TRUE(desktop->Key(question, {"Return"}));
  // The main window reports the end of the work; only then does the next Return close it instead
  // of reaching a window that is still busy.
  ASSERT_TRUE(
      desktop->WaitForAccessible("", "label", "Uninstallation finished", std::chrono::seconds(120)))
      << run->ErrSoFar();
  ASSERT_TRUE(desktop->Key(window, {"Return"}));
  ProcessResult r = run->Wait(std::chrono::seconds(60));
  EXPECT_EQ(r.exit_code, 0) << Describe(r);
  // Both halves matter: the installation is gone as a whole, while the configuration outside it
  // survived the No.
  EXPECT_FALSE(Exists(dir));
  EXPECT_TRUE(Exists(user.home() + "/.scoutrel/proxy.properties"));
}

}  // namespace
}  // namespace tarvenix::e2e
