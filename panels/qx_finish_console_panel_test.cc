/*
 * Drives the finish page through its three ways of running: console dialogue, properties file and
 * unattended replay. FinishFixture builds an installation tree in a temporary directory, and its
 * Run feeds scripted answers to a new page and hands back the printed lines. The tests then
 * compare those lines with what the run left behind: the answer file, preferences, desktop entries
 * and the list of files the uninstaller will remove. Variables, listener state and the success
 * flag must be set before the page runs, since they decide what it does.
 */
#include "panels/qx_finish_console_panel.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/console/console_prompt.h"
#include "framework/console/scripted_console.h"
#include "framework/files/answer_file.h"
#include "panels/analytics_consent.h"
#include "panels/console_page_test_support.h"
#include "panels/product_menu_entry.h"
#include "panels/qx_finish_panel_automation.h"

namespace tarvenix {
namespace {

using test::PageFixture;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// The finish page after a successful unpacking into <dir>/inst, whose main
// executable the installation listener saw there.
struct FinishFixture : PageFixture {
  // Handed to each page by pointer. It is a member so that tests building a page themselves,
  // without Run, can pass the same state.
  InstallCheckerState state;
  AnswerFileWriter answers;

  // `executable_seen`: whether the listener saw the main executable unpacked.
  explicit FinishFixture(bool executable_seen = true) {
    // Creates inst as well. The page does not make the Uninstaller directory itself, so without
    // this step its desktop entry could not be written.
    std::filesystem::create_directories(Install("Uninstaller"));
    if (executable_seen) state.set_install_path(Install(""));
    data().install_success = true;
    // Stands for a page passed earlier, so a saved answer file has to hold this element ahead of
    // the finish page's own.
    answers.AddPanel("com.bv.lumivane.install.QXHTMLHelloPanel", "readme");
    // The context keeps a pointer to this member; a copied fixture would still point at the
    // original's writer.
    context.answers = &answers;
  }
  std::string Install(const std::string& relative) { return dir.Path("inst/" + relative); }

  // Runs the console page on `input`; the output lines.
  std::vector<std::string> Run(std::vector<std::string> input, bool* result = nullptr) {
    // Takes over the answers; once they are used up the page sees the end of input.
    ScriptedConsole console(std::move(input));
    ConsolePrompt prompt(console, data().messages);
    context.prompt = &prompt;
    QXFinishConsolePanel page(context, test::Panel("finish.panel", "QXFinishPanel"), &state);
    bool ok = page.Run(data(), console);
    if (result != nullptr) *result = ok;
    // The prompt is a local of this function, so the context must not keep its address after the
    // return.
    context.prompt = nullptr;
    return console.OutputLines();
  }
};

constexpr char kQuestion[] = "Generate an automatic installation script";
// Ends in a space, and the scripted answer is echoed right behind it, giving "Enter Y for Yes, N
// for No: y".
constexpr char kYesNo[] = "Enter Y for Yes, N for No: ";

// Lines ending in `text`: at the end of input a prompt and the next text
// share a line, as on a terminal.
int Count(const std::vector<std::string>& lines, const std::string& text) {
  // Matching the end rather than the whole line lets "Enter Y for Yes, N for No: Installation was
  // successful" count as a success line when the input runs out at the prompt.
  return static_cast<int>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& line) { return line.ends_with(text); }));
}

TEST(QXFinishConsolePanelTest, AnswerFileDialogues) {
  struct Case {
    const char* label;
    std::vector<std::string> input;  // "@" stands for the test's directory
    std::string saved;               // relative to the test's directory; empty: none
    int successes;                   // "Installation was successful" lines
    bool save_failed;
  };
  // A relative path leads to a second prompt, where 1 starts the page over and 2 or the end of
  // input leaves it. In the longest case "x" and "3" are asked again there, "1" redisplays and so
  // brings a second success message, and the absolute path is then saved.
  const Case cases[] = {
      {"declined", {"n"}, "", 1, false},
      {"end of input declines", {}, "", 1, false},
      {"default location", {"y", ""}, "inst/auto-install.xml", 1, false},
      {"absolute path", {"yes", "@/answers.xml"}, "answers.xml", 1, false},
      {"relative, quit", {"y", "rel.xml", "2"}, "", 1, false},
      {"relative, end of input", {"y", "rel.xml"}, "", 1, false},
      {"relative, redisplay, decline", {"y", "rel.xml", "1", "n"}, "", 2, false},
      {"relative, unusable answers, redisplay, save",
       {"y", "rel.xml", "x", "3", "1", "y", "@/second.xml"},
       "second.xml",
       2,
       false},
      {"missing directory", {"y", "@/missing/a.xml"}, "", 1, true},
  };
  for (const Case& c : cases) {
    // A new fixture for each case keeps files and exit requests of one dialogue out of the next.
    FinishFixture f;
    std::vector<std::string> input;
    for (std::string line : c.input) {
      // Drops only the "@" and keeps the slash, so "@/answers.xml" becomes the directory path
      // followed by "/answers.xml".
      if (line.starts_with("@")) line = f.dir.path() + line.substr(1);
      input.push_back(line);
    }
    bool result = false;
    std::vector<std::string> lines = f.Run(input, &result);
    // Holds for the failed save too: not getting an answer file does not fail the installation.
    EXPECT_TRUE(result) << c.label;
    // Answering 2 leaves only the dialogue; no exit of the installer is requested.
    EXPECT_FALSE(f.exit.status()) << c.label;
    EXPECT_EQ(lines.front(), kQuestion) << c.label;
    EXPECT_EQ(Count(lines, "Installation was successful"), c.successes) << c.label;
    EXPECT_EQ(Count(lines, "application installed on " + f.dir.Path("inst")), c.successes)
        << c.label;
    if (!c.saved.empty()) {
      pugi::xml_document doc;
      std::string err;
      // An ASSERT ends the whole test, not just this case, because the elements below cannot be
      // judged in a file that did not load.
      ASSERT_TRUE(ReadAnswerFile(f.dir.Path(c.saved), &doc, &err)) << c.label << ": " << err;
      // The pages passed, then this one: a replay finds an element for each.
      std::vector<std::string> elements;
      for (pugi::xml_node n : doc.document_element().children()) {
        elements.push_back(std::string(n.name()) + "#" + n.attribute("id").value());
      }
      EXPECT_THAT(elements, ElementsAre("com.bv.lumivane.install.QXHTMLHelloPanel#readme",
                                        "com.bv.lumivane.install.QXFinishPanel#finish.panel"))
          << c.label;
    }
    // The refusal must appear exactly when the second answer is "rel.xml". The size check comes
    // first because some cases have fewer than two answers.
    const bool relative = Count(lines, "path of the installation script must be absolute") > 0;
    EXPECT_EQ(relative, c.input.size() > 1 && c.input[1] == "rel.xml") << c.label;
    EXPECT_EQ(Count(lines, "failed to save the installation into file [" + f.dir.path() +
                               "/missing/a.xml]"),
              c.save_failed ? 1 : 0)
        << c.label;
  }
}

TEST(QXFinishConsolePanelTest, ExactDialogue) {
  FinishFixture f;
  std::vector<std::string> lines = f.Run({"y", "rel.xml", "2"});
  // The default stands in brackets with no space after it, so the echoed answer follows the "]"
  // directly.
  const std::string location = "Select the installation script (path must be absolute)[" +
                               f.Install("auto-install.xml") + "]";
  // "quit2" is the prompt "2 to quit" plus the echoed answer 2. The success message comes after
  // the dialogue, not before it.
  EXPECT_THAT(lines, ElementsAre(kQuestion, std::string(kYesNo) + "y", location + "rel.xml",
                                 "path of the installation script must be absolute",
                                 "Press 1 to redisplay, 2 to quit2", "Installation was successful",
                                 "application installed on " + f.dir.Path("inst")));
}

TEST(QXFinishConsolePanelTest, DefaultLocationFallsBackToUserHome) {
  FinishFixture f;
  // The listener's directory is still set in the state, so this also shows that the default
  // follows the variable and not the listener.
  f.data().variables.Unset("INSTALL_PATH");
  f.data().variables.Set("USER_HOME", f.dir.Path("userhome"));
  std::vector<std::string> lines = f.Run({"y", "2rel"});
  // Index 2 is the location prompt, after the question and the Y/N line. The userhome directory is
  // never created, as only the offered path matters here.
  EXPECT_EQ(lines[2], "Select the installation script (path must be absolute)[" +
                          f.dir.Path("userhome/auto-install.xml") + "]2rel");
}

TEST(QXFinishConsolePanelTest, AnalyticsPreferencesFollowTheVariable) {
  // A nullopt variable means unset; a nullopt preference means that nothing may be stored under
  // that key.
  struct Case {
    const char* label;
    bool success;
    std::optional<std::string> variable;
    std::optional<std::string> enabled;
    std::optional<std::string> do_not_ask;
  };
  // Only the exact words ENABLED and DISABLED store something, and only DISABLED writes the second
  // key as well. A failed installation stores nothing even with ENABLED.
  const Case cases[] = {
      {"enabled", true, "ENABLED", "ENABLED", std::nullopt},
      {"disabled", true, "DISABLED", "DISABLED", "false"},
      {"default value", true, "true", std::nullopt, std::nullopt},
      {"unset", true, std::nullopt, std::nullopt, std::nullopt},
      {"installation failed", false, "ENABLED", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    FinishFixture f;
    f.data().install_success = c.success;
    if (c.variable) {
      f.data().variables.Set(kAnalyticsVariable, *c.variable);
    } else {
      f.data().variables.Unset(kAnalyticsVariable);
    }
    std::vector<std::string> lines = f.Run({"n"});
    // Both keys end in the product name and version, here "TARVENIX6.18.1".
    EXPECT_EQ(f.Preference("isEnableTARVENIX6.18.1"), c.enabled) << c.label;
    EXPECT_EQ(f.Preference("DO_NOT_ASK_ME_AGAINTARVENIX6.18.1"), c.do_not_ask) << c.label;
    // Exactly one of the two outcome messages is printed per run.
    EXPECT_EQ(Count(lines, "Install Failed!!!"), c.success ? 0 : 1) << c.label;
    EXPECT_EQ(Count(lines, "Installation was successful"), c.success ? 1 : 0) << c.label;
  }
}

TEST(QXFinishConsolePanelTest, RegistersTheUninstallerEntryAndTheMenuEntry) {
  FinishFixture f;
  const std::string menu_entry =
      f.dir.Path("home/.local/share/applications/com-bv-lumivane-maingui-Tarvenix.desktop");
  // The page claims this entry only if it already exists, so it has to be written before the run.
  test::WriteFile(menu_entry, "[Desktop Entry]\n");
  f.data().install_success = false;  // the closing work runs all the same
  f.Run({"n"});
  const std::string entry = f.Install("Uninstaller/startuninstall.desktop");
  struct stat st {};
  ASSERT_EQ(::stat(entry.c_str(), &st), 0);
  // The mask keeps the three execute bits, and only the owner's may be set: 0744 gives 0100 and
  // passes, 0755 gives 0111 and fails.
  EXPECT_EQ(st.st_mode & 0111, 0100u);
  EXPECT_THAT(test::ReadFile(entry),
              ::testing::HasSubstr("Exec=" + f.Install("Uninstaller/uninstall.sh") + "\n"));
  // ElementsAre also fixes the order: the desktop entry, the main executable, then the menu entry.
  EXPECT_THAT(f.data().uninstall.Files(), ElementsAre(entry, f.Install("Tarvenix"), menu_entry));
}

TEST(QXFinishConsolePanelTest, WithoutTheMainExecutableOrTheUninstallerDirectory) {
  // The executable was never unpacked: no entry; the menu entry, absent, is not claimed.
  FinishFixture unknown(/*executable_seen=*/false);
  unknown.Run({"n"});
  EXPECT_FALSE(std::filesystem::exists(unknown.Install("Uninstaller/startuninstall.desktop")));
  EXPECT_THAT(unknown.data().uninstall.Files(), ::testing::IsEmpty());

  // No Uninstaller directory: the entry cannot be written, the page goes on.
  FinishFixture missing;
  // Works because the directory is still empty; remove throws for one with content.
  std::filesystem::remove(missing.Install("Uninstaller"));
  bool result = false;
  std::vector<std::string> lines = missing.Run({"n"}, &result);
  EXPECT_TRUE(result);
  EXPECT_THAT(lines, Contains("Installation was successful"));
  // The executable is not listed for removal when the desktop entry could not be written.
  EXPECT_THAT(missing.data().uninstall.Files(), Not(Contains(missing.Install("Tarvenix"))));
}

TEST(QXFinishConsolePanelTest, WithoutAPromptOrFromAPropertiesFileThereIsNoQuestion) {
  FinishFixture f;
  // The page is run directly rather than through the fixture's Run, so no prompt is set and the
  // "y" has nothing to answer.
  ScriptedConsole console({"y"});
  QXFinishConsolePanel page(f.context, test::Panel("finish.panel", "QXFinishPanel"), &f.state);
  EXPECT_TRUE(page.Run(f.data(), console));
  EXPECT_THAT(console.OutputLines(), ElementsAre("Installation was successful",
                                                 "application installed on " + f.dir.Path("inst")));

  FinishFixture properties;
  properties.data().variables.Set(kAnalyticsVariable, "DISABLED");
  // The installation made the menu entry in this mode too: it must go with
  // the uninstallation.
  const std::string menu_entry = properties.dir.Path(
      "home/.local/share/applications/com-bv-lumivane-maingui-Tarvenix.desktop");
  test::WriteFile(menu_entry, "[Desktop Entry]\n");
  QXFinishConsolePanel quiet(properties.context, test::Panel("finish.panel", "QXFinishPanel"),
                             &properties.state);
  ::testing::internal::CaptureStdout();
  // This call takes no console, so stdout is captured around it to show that nothing is printed.
  EXPECT_TRUE(quiet.RunWithProperties(properties.data(), {}));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  // Missing although the listener saw the executable: this mode registers the menu entry alone.
  EXPECT_FALSE(std::filesystem::exists(properties.Install("Uninstaller/startuninstall.desktop")));
  EXPECT_FALSE(std::filesystem::exists(properties.dir.Path("home/.java")));
  EXPECT_THAT(properties.data().uninstall.Files(), ElementsAre(menu_entry));
}

TEST(QXFinishPanelAutomationTest, WritesOnlyTheUninstallerEntryUnderTheInstallationDirectory) {
  // The replay takes INSTALL_PATH, not the listener's directory.
  FinishFixture f(/*executable_seen=*/false);
  // Would store a preference on the console page; the replay must leave home/.java absent.
  f.data().variables.Set(kAnalyticsVariable, "ENABLED");
  QXFinishPanelAutomation automation;
  pugi::xml_document doc;
  pugi::xml_node element = doc.append_child("com.bv.lumivane.install.QXFinishPanel");
  std::string err;
  EXPECT_TRUE(automation.RunAutomated(f.data(), element, &err)) << err;
  EXPECT_TRUE(std::filesystem::exists(f.Install("Uninstaller/startuninstall.desktop")));
  EXPECT_FALSE(std::filesystem::exists(f.dir.Path("home/.java")));
  EXPECT_FALSE(std::filesystem::exists(f.dir.Path("home/.profile")));
  // Recording must add nothing to the element, so it still has no child afterwards.
  automation.CreateInstallationRecord(f.data(), element);
  EXPECT_TRUE(element.first_child().empty());
}

}  // namespace
}  // namespace tarvenix
