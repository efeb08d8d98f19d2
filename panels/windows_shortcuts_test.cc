/*
 * Tests the shortcut choices from the XML record and the name rules up to WindowsShortcuts, then
 * the console page and the automation helper that use them. ShortcutFixture supplies installation
 * data, a log and a fake service that notes written and deleted paths, so no real shell folder is
 * needed. Tests of WindowsShortcuts call Refresh first, since it loads the definitions and resets
 * the choices, and only then set choices and create files. The last tests also check that systems
 * other than Windows are left alone.
 */
#include "panels/windows_shortcuts.h"

#include <map>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "framework/console/scripted_console.h"
#include "panels/qx_shortcut_console_panel.h"
#include "panels/qx_shortcut_panel_automation_helper.h"
#include "panels/windows_shortcuts_test_support.h"

namespace tarvenix {
namespace {

using test::ShortcutFixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(ShortcutRecord, WritesTheFiveElementsAndReadsThemBack) {
  pugi::xml_document doc;
  pugi::xml_node panel = doc.append_child("com.bv.lumivane.install.QXShortcutPanel");
  // An old value is put in first to show that writing replaces it; if it stayed, programGroup
  // would be listed twice.
  panel.append_child(kProgramGroupElement).text().set("stale");
  // Four of the five values differ from the defaults of ShortcutChoices, which are the base when
  // reading back, so those four can match only if they come from the elements.
  const ShortcutChoices choices{.create_menu = false,
                                .create_desktop = true,
                                .create_startup = false,
                                .program_group = "Brevalon\\Tools",
                                .user_type = ShortcutUserType::kAllUsers};
  WriteShortcutRecord(choices, panel);

  std::vector<std::string> children;
  for (pugi::xml_node child : panel.children()) {
    children.push_back(std::string(child.name()) + "=" + child.text().as_string());
  }
  EXPECT_THAT(children, ElementsAre("createMenuShortcuts=false", "programGroup=Brevalon\\Tools",
                                    "createDesktopShortcuts=true", "createStartupShortcuts=false",
                                    "shortcutType=all"));
  ShortcutChoices read;
  std::string err;
  ASSERT_TRUE(ReadShortcutRecord(panel, ShortcutChoices{}, &read, &err)) << err;
  EXPECT_EQ(read, choices);
}

// The empty desktop element matters: being present, it has to be a valid word and does not fall
// back to the base as a missing one would. "TRUE" shows that case counts.
TEST(ShortcutRecord, RefusesValuesOutsideTheirWords) {
  const struct {
    const char* element;
    const char* text;
  } cases[] = {
      {kCreateMenuShortcutsElement, "yes"},
      {kCreateDesktopShortcutsElement, ""},
      {kCreateStartupShortcutsElement, "TRUE"},
      {kShortcutTypeElement, "everyone"},
  };
  for (const auto& c : cases) {
    pugi::xml_document doc;
    pugi::xml_node panel = doc.append_child("panel");
    // Each document holds a single element, so a refusal can only come from that one, and the
    // message has to name it.
    panel.append_child(c.element).text().set(c.text);
    ShortcutChoices read;
    std::string err;
    EXPECT_FALSE(ReadShortcutRecord(panel, ShortcutChoices{}, &read, &err)) << c.element;
    EXPECT_NE(err.find(c.element), std::string::npos) << err;
  }
}

TEST(ShortcutRecord, MissingElementsKeepTheGivenChoices) {
  pugi::xml_document doc;
  pugi::xml_node panel = doc.append_child("panel");
  panel.append_child(kCreateDesktopShortcutsElement).text().set("false");
  // The base wants a desktop shortcut and the element says false, so the element must win, while
  // the menu flag and the group have no element and keep the base's values.
  const ShortcutChoices base{.create_desktop = true, .program_group = "G"};
  ShortcutChoices read;
  std::string err;
  ASSERT_TRUE(ReadShortcutRecord(panel, base, &read, &err)) << err;
  EXPECT_FALSE(read.create_desktop);
  EXPECT_TRUE(read.create_menu);
  EXPECT_EQ(read.program_group, "G");
}

TEST(ProgramGroupName, FollowsTheFolderNameRules) {
  // The names are split at the backslash first, so a doubled or trailing one fails through an
  // empty component. "nul.txt" and "com1" fail because only the part before the dot counts and
  // case does not. "COM10" and "Console" merely begin like device names and pass.
  const std::pair<const char*, bool> cases[] = {
      {"Brevalon\\Halvoria\\Tarvenix", true},
      {"My Tools 2", true},
      {"", false},
      {"Brevalon\\\\Tarvenix", false},
      {"Brevalon\\", false},
      {"Tools.", false},
      {"Tools ", false},
      {"a:b", false},
      {"a/b", false},
      {"what?", false},
      {"CON", false},
      {"Brevalon\\nul.txt", false},
      {"com1", false},
      {"COM10", true},
      {"Console", true},
  };
  for (const auto& [group, valid] : cases) {
    EXPECT_EQ(IsValidProgramGroup(group), valid) << group;
  }
}

TEST(OtherProfile, SwapsWholeFolderNamesOnly) {
  // In the third path "Channel" contains "ann" but stays, while the folder "ann" is replaced. The
  // fourth names neither "ann" nor "Public", so there is no other profile to give.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"C:\\Users\\ann\\Desktop\\Tarvenix.lnk", "C:\\Users\\Public\\Desktop\\Tarvenix.lnk"},
      {"C:\\Users\\Public\\Desktop\\Tarvenix.lnk", "C:\\Users\\ann\\Desktop\\Tarvenix.lnk"},
      {"D:\\Channel\\ann\\Desktop\\Tarvenix.lnk", "D:\\Channel\\Public\\Desktop\\Tarvenix.lnk"},
      {"C:\\Users\\bob\\Desktop\\Tarvenix.lnk", std::nullopt},
  };
  for (const auto& [path, other] : cases) EXPECT_EQ(OtherProfilePath(path, "ann"), other) << path;
  // Without a user name there is nothing to swap, even though the path itself is well formed.
  EXPECT_EQ(OtherProfilePath("C:\\Users\\x\\Desktop\\T.lnk", ""), std::nullopt);
}

TEST(WindowsShortcuts, StartsFromTheDefinitionsAndTheVariables) {
  ShortcutFixture f;
  f.data().variables.Set("DesktopShortcutCheckboxEnabled", "false");
  // A new object is made for each round because the service is asked about the all-users folder
  // during Refresh, and the answer sets the starting user type.
  for (bool writable : {false, true}) {
    f.service.all_users_writable = writable;
    WindowsShortcuts shortcuts(f.data(), f.service, f.logger);
    std::string err;
    ASSERT_TRUE(shortcuts.Refresh(&err)) << err;
    // What the definitions offer and what is chosen are separate: a desktop shortcut is on offer
    // here although the variable turns the choice off.
    EXPECT_TRUE(shortcuts.HasDesktopShortcuts());
    EXPECT_FALSE(shortcuts.HasStartupShortcuts());
    EXPECT_EQ(shortcuts.choices(),
              (ShortcutChoices{.create_menu = true,
                               .create_desktop = false,
                               .create_startup = false,
                               .program_group = "Brevalon\\Halvoria\\Tarvenix",
                               .user_type = writable ? ShortcutUserType::kAllUsers
                                                     : ShortcutUserType::kCurrentUser}));
    // The list is asked for the current user in both rounds, so it does not depend on the writable
    // flag.
    EXPECT_THAT(shortcuts.ProgramGroups(ShortcutUserType::kCurrentUser),
                ElementsAre("(Default)", "Accessories", "Tools"));
  }
}

TEST(WindowsShortcuts, MakesAndRegistersWhatWasChosen) {
  const struct {
    ShortcutChoices choices;
    std::vector<std::string> expected;
  } cases[] = {
      {{.create_menu = true, .create_desktop = true, .program_group = "Brevalon\\Tarvenix"},
       {"C:\\Users\\ann\\Start Menu\\Programs\\Brevalon\\Tarvenix\\Tarvenix.lnk",
        "C:\\Users\\ann\\Start Menu\\Tarvenix.lnk", "C:\\Users\\ann\\Desktop\\Tarvenix.lnk"}},
      {{.create_menu = false,
        .create_desktop = true,
        .create_startup = true,
        .user_type = ShortcutUserType::kAllUsers},
       {"C:\\Users\\Public\\Desktop\\Tarvenix.lnk"}},
      {{.create_menu = false, .create_desktop = false}, {}},
  };
  for (const auto& c : cases) {
    ShortcutFixture f;
    WindowsShortcuts shortcuts(f.data(), f.service, f.logger);
    std::string err;
    ASSERT_TRUE(shortcuts.Refresh(&err)) << err;
    // Replaces all choices at once, so members a case leaves out take the defaults of the struct
    // and not the values from Refresh. This is why cases without menu shortcuts have to say
    // create_menu = false. The second case also asks for start-up, but no definition offers it, so
    // only the desktop file is made.
    shortcuts.choices() = c.choices;
    ASSERT_TRUE(shortcuts.CreateAndRegister(&err)) << err;
    EXPECT_EQ(f.service.written, c.expected);
    // The uninstaller must know exactly the files that were written, in the same order.
    EXPECT_EQ(f.data().uninstall.Files(), c.expected);
  }
}

TEST(WindowsShortcuts, RemovesTheOtherProfilesDesktopShortcutAndNotifiesOn32Bit) {
  const struct {
    const char* arch;
    ShortcutUserType user;
    const char* deleted;
    int notices;
  } cases[] = {
      {"amd64", ShortcutUserType::kCurrentUser, "C:\\Users\\Public\\Desktop\\Tarvenix.lnk", 0},
      {"x86", ShortcutUserType::kAllUsers, "C:\\Users\\ann\\Desktop\\Tarvenix.lnk", 1},
  };
  for (const auto& c : cases) {
    ShortcutFixture f;
    f.data().properties.Set("os.arch", c.arch);
    // This file is registered before the shortcut and also lies in a folder called "Desktop". The
    // search has to pass it by, since it looks for "Desktop\Tarvenix.lnk", and go on to the real
    // shortcut.
    f.data().uninstall.AddFile("C:\\Program Files\\Tarvenix\\Desktop\\readme.txt", true);
    WindowsShortcuts shortcuts(f.data(), f.service, f.logger);
    std::string err;
    ASSERT_TRUE(shortcuts.Refresh(&err)) << err;
    // Set after Refresh, which would otherwise overwrite it with the type derived from the
    // service.
    shortcuts.choices().user_type = c.user;
    ASSERT_TRUE(shortcuts.CreateAndRegister(&err)) << err;
    // Needs the files registered by the call before it; with no desktop shortcut in the uninstall
    // list nothing would be deleted.
    shortcuts.RemoveExtraIcons();
    EXPECT_THAT(f.service.deleted, ElementsAre(c.deleted)) << c.arch;
    EXPECT_EQ(f.service.notices, c.notices) << c.arch;
  }
}

// The console page: on Windows the dialogue, the shortcuts, the record; on
// every other system not a word and nothing made or recorded.
TEST(QXShortcutConsolePanel, AsksMakesAndRecordsOnWindows) {
  ShortcutFixture f;
  f.service.all_users_writable = true;
  QXShortcutConsolePanel page(f.context, &f.service);
  // "bad|name" is refused because of the "|", so the page reads one more line. The "2" matches the
  // index of "Tools" in the list that starts with "(Default)" at 0.
  ScriptedConsole console({"y", "n", "1", "bad|name", "2"});
  ASSERT_TRUE(page.Run(f.data(), console));
  // The suggested group is placed below the chosen "Tools" folder. The files go to the folders of
  // "ann" although the all-users folder is writable, and the "n" leaves out the desktop.
  EXPECT_THAT(f.service.written,
              ElementsAre("C:\\Users\\ann\\Start Menu\\Programs\\Tools\\Brevalon\\Halvoria\\"
                          "Tarvenix\\Tarvenix.lnk",
                          "C:\\Users\\ann\\Start Menu\\Tarvenix.lnk"));
  const std::string out = console.output();
  EXPECT_NE(out.find("Create shortcuts in the Start-Menu [Y/n]"), std::string::npos) << out;
  EXPECT_NE(out.find("Create additional shortcuts on the desktop [Y/n]"), std::string::npos);
  EXPECT_NE(out.find("Invalid program group. Please enter an alphnumeric string."),
            std::string::npos);

  pugi::xml_document doc;
  pugi::xml_node panel = doc.append_child("com.bv.lumivane.install.QXShortcutPanel");
  // The record is written after Run, so it holds what the dialogue settled and not the starting
  // values.
  page.CreateInstallationRecord(f.data(), panel);
  EXPECT_STREQ(panel.child(kProgramGroupElement).text().as_string(),
               "Tools\\Brevalon\\Halvoria\\Tarvenix");
  EXPECT_STREQ(panel.child(kShortcutTypeElement).text().as_string(), "user");
  EXPECT_STREQ(panel.child(kCreateDesktopShortcutsElement).text().as_string(), "false");
}

TEST(QXShortcutConsolePanel, EndOfInputEndsThePageWithoutShortcuts) {
  ShortcutFixture f;
  QXShortcutConsolePanel page(f.context, &f.service);
  // The one answer is neither yes nor no, and no further line follows, so the page has to stop
  // with false instead of asking forever.
  ScriptedConsole console({"maybe"});
  EXPECT_FALSE(page.Run(f.data(), console));
  EXPECT_THAT(f.service.written, IsEmpty());
}

TEST(QXShortcutConsolePanel, OtherSystemsPassSilently) {
  for (const char* os : {"Linux", "Mac OS X"}) {
    ShortcutFixture f(os);
    QXShortcutConsolePanel page(f.context, &f.service);
    ScriptedConsole console({"y", "y"});
    EXPECT_TRUE(page.Run(f.data(), console));
    EXPECT_EQ(console.output(), "") << os;
    // Both answers are still waiting, which shows that the page not only printed nothing but also
    // read nothing.
    EXPECT_EQ(console.remaining(), 2u);
    pugi::xml_document doc;
    pugi::xml_node panel = doc.append_child("panel");
    page.CreateInstallationRecord(f.data(), panel);
    EXPECT_FALSE(panel.first_child()) << os;
    EXPECT_THAT(f.service.written, IsEmpty());
  }
}

// An element written by WriteShortcutRecord is replayed and then recorded again. The replay
// reports success on Linux too, where it makes no shortcut and leaves the new record empty.
TEST(QXShortcutPanelAutomationHelper, ReplaysTheElementOnWindowsOnly) {
  for (const char* os : {"Windows 10", "Linux"}) {
    ShortcutFixture f(os);
    pugi::xml_document doc;
    pugi::xml_node element = doc.append_child("com.bv.lumivane.install.QXShortcutPanel");
    WriteShortcutRecord({.create_menu = false,
                         .create_desktop = true,
                         .program_group = "X",
                         .user_type = ShortcutUserType::kAllUsers},
                        element);
    QXShortcutPanelAutomationHelper form(f.context, &f.service);
    std::string err;
    EXPECT_TRUE(form.RunAutomated(f.data(), element, &err)) << err;
    pugi::xml_document out;
    pugi::xml_node record = out.append_child("panel");
    form.CreateInstallationRecord(f.data(), record);
    if (std::string(os) == "Linux") {
      EXPECT_THAT(f.service.written, IsEmpty());
      EXPECT_FALSE(record.first_child());
    } else {
      // The group "X" leaves no trace among the files because menu shortcuts are switched off;
      // only the public desktop file remains.
      EXPECT_THAT(f.service.written, ElementsAre("C:\\Users\\Public\\Desktop\\Tarvenix.lnk"));
      EXPECT_STREQ(record.child(kShortcutTypeElement).text().as_string(), "all");
      EXPECT_STREQ(record.child(kCreateMenuShortcutsElement).text().as_string(), "false");
    }
  }
}

TEST(QXShortcutPanelAutomationHelper, ABadElementIsLoggedAndTheReplayGoesOn) {
  ShortcutFixture f;
  pugi::xml_document doc;
  pugi::xml_node element = doc.append_child("panel");
  // Neither "user" nor "all", so ReadShortcutRecord refuses the element and quotes this word in
  // its message, which is what the log is searched for below.
  element.append_child(kShortcutTypeElement).text().set("nobody");
  QXShortcutPanelAutomationHelper form(f.context, &f.service);
  std::string err;
  // The return value stays true, so a bad element does not end the automated run; its only effects
  // are the log line and that no shortcut is made.
  EXPECT_TRUE(form.RunAutomated(f.data(), element, &err));
  EXPECT_THAT(f.service.written, IsEmpty());
  bool logged = false;
  for (const std::string& line : f.log) logged |= line.find("nobody") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace tarvenix
