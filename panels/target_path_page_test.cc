/*
 * Runs the page's three steps against real directories below a temporary one, while write
 * permission, program runs, dialogs and environment come from fakes. Each test sets the variables,
 * properties and unwritable_ first and then asks a newly built page, which works on the fixture's
 * shared data. The field tests are tables of starting conditions and offers; the tests of Next
 * compare the dialogs in order, the returned verdict, INSTALL_PATH and what remains on disk.
 */
#include "panels/target_path_page.h"

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "framework/base/start_directory.h"
#include "panels/scripted_dialogs_test_support.h"
#include "panels/target_page_test_support.h"

namespace tarvenix {
namespace {

using test::MakeEarlierInstallation;
using test::MakeTree;
using test::Present;
using test::ScriptedDialogs;
using test::TreeOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Answer = Prompt::Answer;

// A Linux user whose home directory lies in a temporary directory, with the
// installer's English texts; the directories in `unwritable_` cannot be
// written.
class TargetPathPageTest : public test::TargetPageTestBase {
 protected:
  TargetPathPageTest() : TargetPageTestBase("Linux") {}

  // Each call builds a page over the same context, so INSTALL_PATH and the exit request carry over
  // between calls while the page's own members do not.
  TargetPathPage Page(std::vector<std::string> tools = {},
                      const ProductProfile& profile = kTarvenixProfile) {
    return TargetPathPage(page_.context, &state_, Writable(), Env(), std::move(tools), profile);
  }

  // The set is read when the test is asked, not when the page is built. It matches exact names, so
  // a directory must be listed itself; a missing path below it is covered because IsWritable
  // climbs to it.
  TargetPathChecks::WritableTest Writable() {
    return [this](const std::string& dir) { return !unwritable_.contains(dir); };
  }

  // Runs Next on `text`; the path shown in the field afterwards ("" when
  // the field was left alone).
  bool Next(const std::string& text, ScriptedDialogs* dialogs, std::string* field,
            std::vector<std::string> tools = {}) {
    // Emptied first, so that "" afterwards means the page showed nothing; of several paths shown
    // the last one stays.
    field->clear();
    return Page(std::move(tools)).Validate(text, *dialogs, [field](const std::string& p) {
      *field = p;
    });
  }

  std::string Text(const char* id) const { return data_.messages.Get(id); }
  InstallCheckerState state_;
  std::set<std::string> unwritable_;
};

// What the field offers on each showing of the page.
TEST_F(TargetPathPageTest, FieldOffersThePathUnlessItIsInTheHomeOrCannotBeWritten) {
  const std::string usr_local = tmp_.Path("usr/local");
  // This is the nearest existing ancestor of the default, whose deeper directories are never made,
  // so it decides whether the default can be written.
  std::filesystem::create_directories(usr_local);
  const std::string offered_default = usr_local + "/Brevalon/Halvoria/Tarvenix";
  const std::string in_home = home_ + "/Tarvenix";
  struct Case {
    const char* label;
    std::optional<std::string> install_path;
    std::string default_path;
    bool usr_local_writable;
    bool for_current_user;
    std::string shown;
  };
  // The first two rows differ in write permission alone, and the sixth from the first in the
  // per-user flag alone, so each shows one rule at work. The chosen "/Work/Tarvenix" below home_
  // is not kept, because the substring test finds home_ in it.
  const Case cases[] = {
      {"a user who may write the default's parent (root)", std::nullopt, offered_default, true,
       false, offered_default},
      {"anyone else", std::nullopt, offered_default, false, false, in_home},
      {"a default inside the home directory", std::nullopt, home_ + "/Brevalon/Halvoria/Tarvenix",
       true, false, in_home},
      {"coming back after choosing a directory inside the home directory", home_ + "/Work/Tarvenix",
       offered_default, true, false, in_home},
      {"coming back after choosing one outside it", usr_local + "/opt/T", offered_default, true,
       false, usr_local + "/opt/T"},
      {"an installation for this user only", std::nullopt, offered_default, true, true, in_home},
      {"variables in the default are replaced", std::nullopt, "$ROOT/Brevalon/Halvoria/Tarvenix",
       true, false, offered_default},
      {"a bundle's resource directory is not offered", usr_local + "/T.app/Contents/Resources",
       offered_default, true, false, usr_local + "/T.app"},
  };
  data_.variables.Set("ROOT", usr_local);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // CurrentPath prefers INSTALL_PATH, so a value left from the row before would hide the
    // default.
    data_.variables.Unset("INSTALL_PATH");
    if (c.install_path) data_.variables.Set("INSTALL_PATH", *c.install_path);
    data_.variables.Set("DEFAULT_INSTALL_PATH", c.default_path);
    unwritable_.clear();
    if (!c.usr_local_writable) unwritable_.insert(usr_local);
    state_.set_install_for_current_user(c.for_current_user);
    EXPECT_EQ(Page().FieldPath(), c.shown);
  }
}

TEST_F(TargetPathPageTest, FieldOnOtherSystems) {
  data_.variables.Set("DEFAULT_INSTALL_PATH", home_ + "/Brevalon/Halvoria/Tarvenix");
  data_.properties.Set("os.name", "Windows 11");
  data_.properties.Set("file.separator", "\\");
  // No per-user flag is set in this test: the default inside the home directory is what leads to
  // this directory.
  env_["LOCALAPPDATA"] = "C:\\Users\\tester\\AppData\\Local";
  EXPECT_EQ(Page().FieldPath(), "C:\\Users\\tester\\AppData\\Local\\Programs\\Tarvenix");

  data_.properties.Set("os.name", "Mac OS X");
  data_.properties.Set("file.separator", "/");
  // This lies outside home_ and its nearest existing ancestor is the temporary directory, so the
  // path itself is offered, with just "Halvoria/" taken out.
  data_.variables.Set("DEFAULT_INSTALL_PATH", tmp_.Path("Applications/Brevalon/Halvoria/T.app"));
  EXPECT_EQ(Page().FieldPath(), tmp_.Path("Applications/Brevalon/T.app"));
}

// Scoutrel's page has no per-user rule and no LOCALAPPDATA: the home
// directory's Scoutrel stands in on every system. Its console offers that
// directory in place of a default that cannot be written, too.
TEST_F(TargetPathPageTest, ScoutrelsDefaultsHaveNoPerUserRule) {
  const std::string usr_local = tmp_.Path("usr/local");
  std::filesystem::create_directories(usr_local);
  const std::string outside = usr_local + "/Brevalon/Halvoria/Scoutrel";
  const struct {
    const char* label;
    const char* os;
    std::string default_path;
    bool writable;
    bool for_current_user;
    std::string field;
    std::string console;
  } cases[] = {
      {"outside the home, writable, per-user flag set", "Linux", outside, true, true, outside,
       outside},
      {"outside the home, not writable", "Linux", outside, false, false, home_ + "/Scoutrel",
       home_ + "/Scoutrel"},
      {"inside the home", "Linux", home_ + "/Apps/Scoutrel", true, false, home_ + "/Scoutrel",
       home_ + "/Scoutrel"},
      {"Windows, inside the home", "Windows 11", home_ + "/Apps/Scoutrel", true, true,
       home_ + "\\Scoutrel", home_ + "\\Scoutrel"},
  };
  // Set although the expected fields ignore it: were it read, the Windows row would give a
  // directory below it.
  env_["LOCALAPPDATA"] = "C:\\Users\\tester\\AppData\\Local";
  // The directory name in the expected paths comes from the profile passed below, not from this
  // variable.
  data_.variables.Set("APP_NAME", "Scoutrel");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const bool windows = std::string(c.os) != "Linux";
    data_.properties.Set("os.name", c.os);
    data_.properties.Set("file.separator", windows ? "\\" : "/");
    data_.variables.Set("DEFAULT_INSTALL_PATH", c.default_path);
    unwritable_.clear();
    if (!c.writable) unwritable_.insert(usr_local);
    state_.set_install_for_current_user(c.for_current_user);
    EXPECT_EQ(Page({}, kScoutrelProfile).FieldPath(), c.field);
    // The administrator argument is left at its default, as the writability rule of this profile
    // returns before it is looked at.
    EXPECT_EQ(TargetPathChecks(data_, Writable(), kScoutrelProfile).ConsoleDefault(), c.console);
  }
}

// Next, one typed path at a time: the dialogs in the order shown, the answers
// given, and what is left.
TEST_F(TargetPathPageTest, NextAsksInOrderAndStopsAtTheFirstRefusal) {
  const std::string file = tmp_.Path("file.txt");
  test::WriteFile(file, "");
  const std::string locked = tmp_.Path("locked");
  MakeTree(locked, {});
  // Refused through the fake write test alone; its real permissions are untouched, so the result
  // does not depend on the user running the tests.
  unwritable_.insert(locked);
  const std::string photos = tmp_.Path("photos");
  MakeTree(photos, {"a.jpg"});
  const std::string empty = tmp_.Path("empty");
  MakeTree(empty, {});
  const std::string leftover = tmp_.Path("leftover");
  // One empty subdirectory makes it non-empty, so the overwrite question comes up, but the rights
  // check accepts it and removes it.
  MakeTree(leftover, {"Uninstaller/"});
  // Neither this nor its parent exists, and it serves several rows: each is asked about creation
  // again, because accepting a path does not make the directory.
  const std::string fresh = tmp_.Path("fresh/Tarvenix");

  const std::string error = "[error] Error: ";
  const std::string overwrite =
      "[warning] Warning!: " + Text("TargetPanel.warn") + " {Yes/No, Yes}";
  auto create = [this](const std::string& path) {
    return "[information] Message: " + Text("TargetPanel.createdir") + "\n" + path +
           " {OK/Cancel, OK}";
  };
  const std::string foreign = "[error] Installation error: " + std::string(kForeignDirectoryText);
  struct Case {
    const char* label;
    std::string typed;
    std::deque<Answer> answers;
    bool accepted;
    std::string field;  // what the field shows afterwards ("": left alone)
    std::vector<std::string> shown;
    std::optional<std::string> install_path;
  };
  // Rows without answers that still get a question rely on its preselected one, Yes or OK.
  // INSTALL_PATH stays unset when a step before the rights check refuses; the row with accepted
  // overwriting ends with it set, since it is stored before InstallationRights refuses.
  // "fresh/x/.." resolves to "fresh" though "x" does not exist.
  const Case cases[] = {
      {"a file", file, {}, false, "", {error + Text("PathInputPanel.isfile")}, std::nullopt},
      {"cannot be written",
       locked + "/new",
       {},
       false,
       locked + "/new",
       {error + Text("TargetPanel.notwritable")},
       std::nullopt},
      {"someone's files, overwrite declined",
       photos,
       {Answer::kNo},
       false,
       photos,
       {overwrite},
       std::nullopt},
      {"someone's files, overwrite accepted: refused all the same",
       photos + "/",
       {Answer::kYes},
       false,
       photos,
       {overwrite, foreign},
       photos},
      {"a new directory, created after OK", fresh, {}, true, fresh, {create(fresh)}, fresh},
      {"a new directory, cancelled",
       fresh,
       {Answer::kCancel},
       false,
       fresh,
       {create(fresh)},
       std::nullopt},
      {"an empty directory: nothing to ask", empty, {}, true, empty, {}, empty},
      {"what a removal leaves: asked, then accepted",
       leftover,
       {},
       true,
       leftover,
       {overwrite},
       leftover},
      {"relative: from where the installer was started",
       "sub/dir",
       {},
       true,
       start_ + "/sub/dir",
       {create(start_ + "/sub/dir")},
       start_ + "/sub/dir"},
      {"the home directory's shorthand",
       "~/T",
       {},
       true,
       home_ + "/T",
       {create(home_ + "/T")},
       home_ + "/T"},
      {"an empty field: the start directory", "", {}, true, start_, {}, start_},
      {"out of a directory not yet there",
       fresh + "/x/..",
       {},
       true,
       fresh,
       {create(fresh)},
       fresh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Without this a refused row would see the path stored by the row before it.
    data_.variables.Unset("INSTALL_PATH");
    ScriptedDialogs dialogs(c.answers);
    std::string field;
    EXPECT_EQ(Next(c.typed, &dialogs, &field), c.accepted);
    EXPECT_EQ(field, c.field);
    EXPECT_EQ(dialogs.shown, c.shown);
    EXPECT_EQ(InstallPath(), c.install_path);
  }
  // Refused directories keep everything; accepted ones were emptied, and
  // nothing was created ahead of the unpacking.
  EXPECT_TRUE(Present(photos + "/a.jpg"));
  EXPECT_TRUE(Present(file));
  EXPECT_FALSE(Present(leftover));
  EXPECT_FALSE(Present(empty));
  // The parent is tested, so a directory made on the way to the target would be noticed too.
  EXPECT_FALSE(Present(tmp_.Path("fresh")));
}

TEST_F(TargetPathPageTest, AnEarlierInstallationIsRemovedUnlessTheProductRunsFromIt) {
  test::WriteFile(tmp_.Path("tools/lsof"), "");
  const std::vector<std::string> tools = {tmp_.Path("tools/lsof")};
  const std::string dir = tmp_.Path("Tarvenix 6.18");
  MakeEarlierInstallation(
      dir, {"plugins/filemanager.jar", "bin/tarvenix", "db/extra_templates/mine.ioc"});
  const std::string overwrite =
      "[warning] Warning!: " + Text("TargetPanel.warn") + " {Yes/No, Yes}";

  // lsof finds the marker open: the product runs from there.
  page_.runner.result.exit_code = 0;
  ScriptedDialogs running;
  std::string field;
  // The overwrite question is answered by its preselected Yes, and the refusal comes after it,
  // from the rights check.
  EXPECT_FALSE(Next(dir, &running, &field, tools));
  EXPECT_THAT(running.shown, ElementsAre(overwrite, "[error] Uninstallation error: " +
                                                        std::string(kProductRunningText)));
  EXPECT_TRUE(Present(dir + "/bin/tarvenix"));
  // The whole path of the marker, blank and all, is one argument.
  ASSERT_EQ(page_.runner.commands.size(), 1u);
  EXPECT_THAT(page_.runner.commands[0], ElementsAre(tools[0], dir + "/plugins/filemanager.jar"));

  // The refused attempt left the tree whole, so the same directory serves again; the exit code
  // alone changes the outcome.
  page_.runner.result.exit_code = 1;
  ScriptedDialogs closed;
  EXPECT_TRUE(Next(dir, &closed, &field, tools));
  EXPECT_THAT(closed.shown, ElementsAre(overwrite));
  // Unlike the leftover directory in the test above, this one remains, because it still holds the
  // user's own template.
  EXPECT_EQ(TreeOf(dir),
            (std::set<std::string>{"db", "db/extra_templates", "db/extra_templates/mine.ioc"}));
  EXPECT_EQ(InstallPath(), dir);
  EXPECT_FALSE(page_.exit.status());
}

TEST_F(TargetPathPageTest, NoRightsToReplaceAnEarlierInstallationEndsTheInstaller) {
  const std::string dir = tmp_.Path("Tarvenix");
  // The probe copy beside the marker cannot replace what is there.
  MakeEarlierInstallation(dir, {"plugins/filemanager.jar", "plugins/filemanager.jar1/x"});
  ScriptedDialogs dialogs;
  std::string field;
  EXPECT_FALSE(Next(dir, &dialogs, &field));
  EXPECT_EQ(dialogs.shown.back(),
            "[error] Uninstallation error: " + std::string(kInsufficientRightsText));
  // A refusal for a running product leaves the exit status unset; this one requests the
  // installer's end.
  EXPECT_EQ(page_.exit.status(), kExitFailed);
  EXPECT_TRUE(Present(dir + "/plugins/filemanager.jar"));
}

TEST_F(TargetPathPageTest, LeavingThePageKeepsTheFieldsText) {
  // Save neither expands "~" nor normalises; that is left to Validate.
  Page().Save("~/typed but not checked");
  EXPECT_EQ(InstallPath(), "~/typed but not checked");
  // A bundle is installed into its resource directory.
  data_.properties.Set("os.name", "Mac OS X");
  Page().Save("/Applications/T.app");
  EXPECT_EQ(InstallPath(), "/Applications/T.app/Contents/Resources");
}

}  // namespace
}  // namespace tarvenix
