/*
 * Exercises the uninstall entry at two levels: name choice and command rewriting by direct calls,
 * and the path page's console and unattended forms against an in-memory registry. The fixture
 * seeds both hives with an entry from another directory, so a form has to arrive at a numbered
 * name. Exit is simulated by running the housekeeper's cleanups, after the test itself has planted
 * the command that unpacking would write. The helpers reach entries through the handler's single
 * current root, which the tests also inspect, so the order of helper calls and root checks
 * matters.
 */
#include "panels/uninstall_registry_entry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "framework/base/in_memory_registry_handler.h"
#include "panels/qx_target_console_panel.h"
#include "panels/qx_target_panel_automation.h"
#include "panels/target_page_test_support.h"

namespace tarvenix {
namespace {

using Root = RegistryHandler::Root;

// Spelled out separately from kUninstallListKey: were that constant to change, the planted entries
// would no longer be found and the numbered names expected below would not come out.
constexpr char kEntry[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// Both paths are quoted, so the part after " -jar " is a complete quoted path once the first one
// is cut off.
constexpr char kJavaCommand[] =
    "\"C:\\Apps\\Tarvenix\\jre\\bin\\javaw.exe\" -jar "
    "\"C:\\Apps\\Tarvenix\\Uninstaller\\uninstaller.jar\"";

// Writes go to the handler's current root, so this switches it and puts it back. A test can then
// plant an entry between a form's run and the cleanup without changing the hive the form selected.
void SetUninstallString(InMemoryRegistryHandler& registry, Root root, const std::string& name,
                        const std::string& command) {
  const Root before = registry.GetRoot();
  registry.SetRoot(root);
  std::string err;
  ASSERT_TRUE(
      registry.SetValue(kEntry + name, "UninstallString", RegistryValue::String(command), &err))
      << err;
  registry.SetRoot(before);
}

// Leaves the handler at `root`, so a test that checks GetRoot has to do so before calling this. A
// failed read comes back as the error text in angle brackets, which makes a mismatch show its
// cause.
std::string UninstallString(InMemoryRegistryHandler& registry, Root root, const std::string& name) {
  registry.SetRoot(root);
  std::string err;
  std::optional<RegistryValue> value = registry.GetValue(kEntry + name, "UninstallString", &err);
  return value ? value->text : "<" + err + ">";
}

TEST(UninstallName, TheFirstFreeNameOrTheOneOfThisDirectory) {
  // The first candidate that fits wins. In the fourth case "Tarvenix" belongs to D:\Other, but
  // "Tarvenix(1)" already points below C:\Apps\T, so it is reused instead of moving on to
  // "Tarvenix(2)".
  const struct {
    std::vector<std::pair<std::string, std::string>> entries;  // name, UninstallString
    const char* expected;
  } cases[] = {
      {{}, "Tarvenix"},
      {{{"Tarvenix", "D:\\Other\\Uninstaller\\uninstall.bat"}}, "Tarvenix(1)"},
      {{{"Tarvenix", "D:\\Other\\Uninstaller\\uninstall.bat"},
        {"Tarvenix(1)", "E:\\Third\\Uninstaller\\uninstall.bat"}},
       "Tarvenix(2)"},
      {{{"Tarvenix", "D:\\Other\\uninstall.bat"}, {"Tarvenix(1)", "C:\\Apps\\T\\uninstall.bat"}},
       "Tarvenix(1)"},
      {{{"Tarvenix", "C:\\Apps\\T\\Uninstaller\\uninstall.bat"}}, "Tarvenix"},
      // An entry without its command counts as free.
      {{{"Tarvenix", ""}}, "Tarvenix"},
  };
  for (const auto& c : cases) {
    // A new registry for each case, since entries left from an earlier one would count as taken
    // names.
    InMemoryRegistryHandler registry;
    registry.SetRoot(Root::kLocalMachine);
    for (const auto& [name, command] : c.entries) {
      // An empty command stands for a key without the value. Writing an empty string instead would
      // be a different case: the value would exist without containing the install path, and the
      // name would count as taken.
      if (command.empty()) {
        registry.CreateKey(Root::kLocalMachine, kEntry + name);
      } else {
        SetUninstallString(registry, Root::kLocalMachine, name, command);
      }
    }
    EXPECT_EQ(ChooseUninstallName(registry, "Tarvenix", "C:\\Apps\\T"), c.expected)
        << c.entries.size();
  }
}

TEST(UninstallName, RewrittenCommandRunsTheUninstallersScript) {
  // The first two rows differ only in the flag, which selects the script name. The third has no "
  // -jar ", so it returns before the flag is looked at.
  const struct {
    std::string value;
    bool for_current_user;
    std::string expected;
  } cases[] = {
      {kJavaCommand, true, "\"C:\\Apps\\Tarvenix\\Uninstaller\\uninstall.bat\""},
      {kJavaCommand, false, "\"C:\\Apps\\Tarvenix\\Uninstaller\\admin_uninstall.bat\""},
      // Already rewritten by an earlier exit: left as it is.
      {"\"C:\\Apps\\Tarvenix\\Uninstaller\\uninstall.bat\"", true,
       "\"C:\\Apps\\Tarvenix\\Uninstaller\\uninstall.bat\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RewrittenUninstallString(c.value, c.for_current_user), c.expected) << c.value;
  }
}

// The path page's forms on a Windows machine: an accepted directory gets
// the entry name, in the hive of the installation kind.
class UninstallEntryPageTest : public ::testing::Test {
 protected:
  // The registry and housekeeper go into the context before a form is built, because
  // RegisterUninstallEntryCleanup does nothing without the first and registers no cleanup without
  // the second.
  UninstallEntryPageTest() : page_(&data_) {
    data_.variables.Set("APP_NAME", "Tarvenix");
    data_.properties.Set("os.name", "Windows 11");
    page_.context.registry = &registry_;
    page_.context.housekeeper = &housekeeper_;
    test::WriteFile(tool_, "");
    // "Tarvenix" is taken in both hives by a directory no test installs into, so whichever hive a
    // form searches, the next free name is "Tarvenix(1)".
    for (Root root : {Root::kLocalMachine, Root::kCurrentUser}) {
      SetUninstallString(registry_, root, "Tarvenix", "D:\\Elsewhere\\uninstall.bat");
    }
  }

  // The path page `page`'s unattended form of `profile`, replaying an answer
  // that installs into tmp_/inst.
  void Replay(const ProductProfile& profile = kTarvenixProfile,
              const char* page = "com.bv.lumivane.install.QXTargetPanel") {
    // The form is gone when this function returns, yet its cleanup runs later. That works because
    // the cleanup holds only the registry, logger and state pointers and nothing of the form.
    QXTargetPanelAutomation form(
        page_.context, [](const std::string&) {}, {tool_}, profile);
    form.AttachInstallState(&state_);
    pugi::xml_document doc;
    pugi::xml_node panel = doc.append_child(page);
    panel.append_child("installpath").text().set(tmp_.Path("inst").c_str());
    std::string err;
    // A failed ASSERT returns from this helper only, which is why the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(form.RunAutomated(data_, panel, &err)) << err;
  }

  // The declaration order counts: tool_ is computed from tmp_, and page_ is handed the address of
  // data_.
  test::TempDir tmp_;
  const std::string tool_ = tmp_.Path("lsof");
  InstallData data_;
  InstallCheckerState state_;
  InMemoryRegistryHandler registry_;
  Housekeeper housekeeper_;
  test::PageContext page_;
};

TEST_F(UninstallEntryPageTest, ConsolePropertiesChooseTheNameInTheHiveOfTheInstallationKind) {
  for (bool for_current_user : {false, true}) {
    // Nothing writes an entry for "Tarvenix(1)" between the passes, so it stays free. The name and
    // variable are left over from the first pass, which makes GetRoot the check that tells the
    // second one apart.
    state_.set_install_for_current_user(for_current_user);
    QXTargetConsolePanel page(page_.context, [](const std::string&) {}, {}, {tool_});
    page.AttachInstallState(&state_);
    ASSERT_TRUE(page.RunWithProperties(data_, {{"INSTALL_PATH", tmp_.Path("inst")}}));
    EXPECT_EQ(data_.variables.Get("UNINSTALL_NAME"), "Tarvenix(1)");
    EXPECT_EQ(registry_.GetUninstallName(), "Tarvenix(1)");
    EXPECT_EQ(registry_.GetRoot(), for_current_user ? Root::kCurrentUser : Root::kLocalMachine);
  }
}

TEST_F(UninstallEntryPageTest, UnattendedReplayRewritesTheCommandAtExit) {
  state_.set_install_for_current_user(true);
  ASSERT_NO_FATAL_FAILURE(Replay());
  // Checked before going on, because the command below is planted under this name and the cleanup
  // looks it up through the handler.
  ASSERT_EQ(registry_.GetUninstallName(), "Tarvenix(1)");

  // What the framework's registry listener writes after unpacking.
  SetUninstallString(registry_, Root::kCurrentUser, "Tarvenix(1)", kJavaCommand);
  housekeeper_.RunCleanups();
  EXPECT_EQ(UninstallString(registry_, Root::kCurrentUser, "Tarvenix(1)"),
            "\"C:\\Apps\\Tarvenix\\Uninstaller\\uninstall.bat\"");
  // The key is built from the stored name, so the neighbouring entry of the other directory keeps
  // its command.
  EXPECT_EQ(UninstallString(registry_, Root::kCurrentUser, "Tarvenix"),
            "D:\\Elsewhere\\uninstall.bat");
}

TEST_F(UninstallEntryPageTest, OtherSystemsLeaveTheRegistryAlone) {
  // Changed before the form runs. The registry and housekeeper are still present, so the operating
  // system alone is what keeps the entry from being handled.
  data_.properties.Set("os.name", "Linux");
  ASSERT_NO_FATAL_FAILURE(Replay());
  housekeeper_.RunCleanups();
  EXPECT_FALSE(data_.variables.Contains("UNINSTALL_NAME"));
  EXPECT_EQ(registry_.GetUninstallName(), "");
  EXPECT_EQ(UninstallString(registry_, Root::kCurrentUser, "Tarvenix"),
            "D:\\Elsewhere\\uninstall.bat");
}

TEST(UninstallEntryExit, AMissingEntryIsOnlyLogged) {
  InMemoryRegistryHandler registry;
  registry.SetRoot(Root::kLocalMachine);
  // The name is set but no such key exists, so the lookup fails and UpdateRegistry returns before
  // trying to write. That gives one warning, not two.
  registry.SetUninstallName("Tarvenix");
  Logger logger;
  std::vector<std::string> lines;
  logger.AddSink(LogLevel::kWarning,
                 [&lines](LogLevel, const std::string& line) { lines.push_back(line); });
  UpdateRegistry(registry, false, logger);
  ASSERT_EQ(lines.size(), 1u);
  // Only the fixed beginning is compared, since the rest is the registry handler's own error text.
  EXPECT_NE(lines[0].find("Cannot rewrite the uninstall command"), std::string::npos);
}

// The sibling product has no per-user installations: its entries live in the
// machine hive under its own name, and run the uninstaller's plain script.
TEST_F(UninstallEntryPageTest, AProductWithoutPerUserInstallationsUsesTheMachineHive) {
  state_.set_install_for_current_user(true);
  // Taken in the machine hive only: a search of the current user's hive would find this name free
  // and return it without a number.
  SetUninstallString(registry_, Root::kLocalMachine, "Scoutrel", "D:\\Other\\uninstall.bat");
  ASSERT_NO_FATAL_FAILURE(Replay(kScoutrelProfile, "com.bv.lumivane.install.ScoutrelTargetPanel"));
  EXPECT_EQ(registry_.GetRoot(), Root::kLocalMachine);
  EXPECT_EQ(data_.variables.Get("UNINSTALL_NAME"), "Scoutrel(1)");

  SetUninstallString(registry_, Root::kLocalMachine, "Scoutrel(1)",
                     "\"C:\\S\\jre\\bin\\javaw.exe\" -jar \"C:\\S\\Uninstaller\\uninstaller.jar\"");
  housekeeper_.RunCleanups();
  EXPECT_EQ(UninstallString(registry_, Root::kLocalMachine, "Scoutrel(1)"),
            "\"C:\\S\\Uninstaller\\uninstall.bat\"");
  for (bool for_current_user : {false, true}) {
    EXPECT_EQ(RewrittenUninstallString(kJavaCommand, for_current_user, kScoutrelProfile),
              "\"C:\\Apps\\Tarvenix\\Uninstaller\\uninstall.bat\"");
  }
}

}  // namespace
}  // namespace tarvenix
