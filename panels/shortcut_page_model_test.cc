/*
 * Drives the shortcut page model through its events over a fake shortcut service, then checks the
 * view, the choices and the links written or deleted. ModelFixture activates the model up front,
 * so a test starts from a page as first shown; its one parameter decides whether the folders of
 * all users may be written, and with that which user is preselected.
 */
#include "panels/shortcut_page_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "panels/scripted_dialogs_test_support.h"
#include "panels/windows_shortcuts_test_support.h"

namespace tarvenix {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct ModelFixture : test::ShortcutFixture {
  WindowsShortcuts shortcuts{data(), service, logger};
  ShortcutPageModel model{shortcuts};

  // The right has to be set before Activate, which reads it for the view and for the group list. A
  // failed activation is reported here but does not stop the test.
  explicit ModelFixture(bool all_users_writable = true) {
    service.all_users_writable = all_users_writable;
    std::string err;
    EXPECT_TRUE(model.Activate(&err)) << err;
  }
};

TEST(ShortcutPageModel, ActivationShowsWhatTheDefinitionsOffer) {
  for (bool writable : {false, true}) {
    ModelFixture f(writable);
    const ShortcutPageModel::View& view = f.model.view();
    EXPECT_TRUE(view.desktop_shown);
    EXPECT_FALSE(view.startup_shown);
    EXPECT_TRUE(view.group_shown);
    EXPECT_EQ(view.all_users_enabled, writable);
    EXPECT_EQ(view.selected, 0);
    // All users' groups when all users are preselected, this user's else.
    const std::vector<std::string> expected =
        writable ? std::vector<std::string>{"(Default)", "Shared"}
                 : std::vector<std::string>{"(Default)", "Accessories", "Tools"};
    EXPECT_EQ(view.groups, expected);
    EXPECT_EQ(f.model.choices().program_group, "Brevalon\\Halvoria\\Tarvenix");
    EXPECT_TRUE(f.model.choices().create_desktop);
  }
}

TEST(ShortcutPageModel, ControlsAnswerEachOther) {
  ModelFixture f;
  // The fixture preselects all users, so this switch has to replace the list holding "Shared".
  f.model.ChooseUser(ShortcutUserType::kCurrentUser);
  EXPECT_THAT(f.model.view().groups, ElementsAre("(Default)", "Accessories", "Tools"));
  // Index 2 is "Tools" in the list above, and the suggested group is appended to it after a
  // backslash.
  f.model.SelectGroup(2);
  EXPECT_EQ(f.model.choices().program_group, "Tools\\Brevalon\\Halvoria\\Tarvenix");
  f.model.PressDefault();
  EXPECT_EQ(f.model.view().selected, 0);
  EXPECT_EQ(f.model.choices().program_group, "Brevalon\\Halvoria\\Tarvenix");
  f.model.SetGroupText("Mine");
  // Changing the user discards the typed "Mine" and brings the suggested group back.
  f.model.ChooseUser(ShortcutUserType::kAllUsers);
  EXPECT_THAT(f.model.view().groups, ElementsAre("(Default)", "Shared"));
  EXPECT_EQ(f.model.choices().program_group, "Brevalon\\Halvoria\\Tarvenix");

  f.model.SelectGroup(1);
  f.model.SetCreateMenu(false);
  // `off` and the later `on` refer to the same live view, so `off` must be checked before the box
  // is ticked again.
  const ShortcutPageModel::View& off = f.model.view();
  EXPECT_EQ(off.selected, -1);
  EXPECT_FALSE(off.list_enabled || off.group_enabled || off.current_user_enabled ||
               off.all_users_enabled || off.default_enabled);
  f.model.SetCreateMenu(true);
  const ShortcutPageModel::View& on = f.model.view();
  EXPECT_EQ(on.selected, 0);
  EXPECT_TRUE(on.list_enabled && on.group_enabled && on.current_user_enabled &&
              on.all_users_enabled && on.default_enabled);
}

TEST(ShortcutPageModel, AllUsersStayDisabledWithoutTheRight) {
  ModelFixture f(/*all_users_writable=*/false);
  // The round trip matters: ticking the box enables the other controls again and must leave this
  // one out.
  f.model.SetCreateMenu(false);
  f.model.SetCreateMenu(true);
  EXPECT_FALSE(f.model.view().all_users_enabled);
}

TEST(ShortcutPageModel, NextRefusesABadGroupAndOtherwiseMakesTheShortcuts) {
  ModelFixture f(/*all_users_writable=*/false);
  // A desktop link in the all-users profile, which a run for the current user has to remove.
  f.service.existing.insert("C:\\Users\\Public\\Desktop\\Tarvenix.lnk");
  test::ScriptedDialogs dialogs;
  // The "|" breaks the folder-name rules, so Next must stop before anything is written.
  f.model.SetGroupText("Brevalon\\Tarv|enix");
  EXPECT_FALSE(f.model.Next(f.data().messages, dialogs, f.logger));
  EXPECT_THAT(dialogs.shown, ElementsAre("[error] Error: Invalid program group. Please enter an "
                                         "alphnumeric string."));
  EXPECT_THAT(f.service.written, IsEmpty());

  f.model.SetGroupText("Brevalon\\Tarvenix");
  EXPECT_TRUE(f.model.Next(f.data().messages, dialogs, f.logger));
  // The matcher also fixes the order: program group, start menu, then desktop.
  EXPECT_THAT(f.service.written,
              ElementsAre("C:\\Users\\ann\\Start Menu\\Programs\\Brevalon\\Tarvenix\\Tarvenix.lnk",
                          "C:\\Users\\ann\\Start Menu\\Tarvenix.lnk",
                          "C:\\Users\\ann\\Desktop\\Tarvenix.lnk"));
  EXPECT_THAT(f.service.deleted, ElementsAre("C:\\Users\\Public\\Desktop\\Tarvenix.lnk"));
}

TEST(ShortcutPageModel, WithoutTheStartMenuAnyGroupTextPasses) {
  ModelFixture f;
  test::ScriptedDialogs dialogs;
  f.model.SetGroupText("bad|group");
  // With the start menu off, Next skips the group check, so the bad text neither blocks the page
  // nor leads to a start-menu link. The desktop link lands in the public profile because all users
  // are preselected.
  f.model.SetCreateMenu(false);
  EXPECT_TRUE(f.model.Next(f.data().messages, dialogs, f.logger));
  EXPECT_THAT(f.service.written, ElementsAre("C:\\Users\\Public\\Desktop\\Tarvenix.lnk"));
}

}  // namespace
}  // namespace tarvenix
