// The pages as the installer drivers run them: a console installation whose
// finish page saves the answer file, and an unattended replay of that file.

#include "panels/page_registrations.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/base/dynamic_variables.h"
#include "framework/console/console_prompt.h"
#include "framework/console/scripted_console.h"
#include "framework/files/answer_file.h"
#include "framework/install/automated_installer.h"
#include "framework/install/console_installer.h"
#include "framework/install/page_sequence.h"
#include "panels/console_page_test_support.h"

namespace tarvenix {
namespace {

using ::testing::ElementsAre;

// One registry and one page sequence serve both runs. The console run saves its answers to
// auto.xml, and the document parsed from that file then drives the unattended run.
TEST(TarvenixPagesTest, ConsoleRunSavesAnAnswerFileThatReplays) {
  test::PageFixture f({{"resources/InfoPanel.info", "Hello\n"},
                       {"com/bv/lumivane/install/Licence_agr0517.txt", "Licence\n"}});
  f.data().panels = {test::Panel("readme", "QXHTMLHelloPanel"),
                     test::Panel("licence.panel", "QXLicensePanel"),
                     test::Panel("analytics.panel", "QXAnalyticsPanel"),
                     test::Panel("shortcut.panel", "QXShortcutPanel"),
                     test::Panel("finish.panel", "QXFinishPanel")};
  // Made up front as the place for the shortcut file that is checked after the replay.
  std::filesystem::create_directories(f.dir.Path("inst/Uninstaller"));
  InstallCheckerState state;
  state.set_install_path(f.dir.Path("inst"));
  PanelRegistry registry;
  // The factories keep this pointer, so `state` is declared before the registry and outlives it.
  RegisterTarvenixPages(&registry, &state);
  AnswerFileWriter answers;
  f.context.answers = &answers;
  DynamicVariables dynamic;
  PageSequence sequence(f.context, dynamic, BuiltInConditions(f.data().properties));

  const std::string saved = f.dir.Path("auto.xml");
  // Input is consumed in order and must stay in step with the panels listed above; the last entry
  // is the path the answer file is saved to.
  ScriptedConsole console({"1", "1", "", "", "y", saved});
  ConsolePrompt prompt(console, f.data().messages);
  // The prompt wraps the same console the installer is given, so prompts and page output share one
  // script and one transcript.
  f.context.prompt = &prompt;
  EXPECT_EQ(ConsoleInstaller(f.context, registry, sequence, console).Run(), kExitDone);
  EXPECT_EQ(console.OutputLines().back(), "[ Console installation finished ]");
  EXPECT_EQ(f.Preference("TARVENIXANALYTICSLICENCE"), "true");

  // Parsed from disk rather than taken from `answers`, so the saved file itself is what gets
  // checked and replayed.
  pugi::xml_document doc;
  std::string err;
  ASSERT_TRUE(ReadAnswerFile(saved, &doc, &err)) << err;
  std::vector<std::string> elements;
  for (pugi::xml_node n : doc.document_element().children()) {
    // Yields entries such as "com.bv.lumivane.install.QXFinishPanel#finish.panel". The suffix for
    // children makes the comparison below also fail if an element is not empty.
    elements.push_back(std::string(n.name()) + "#" + n.attribute("id").value() +
                       (n.first_child() ? " with children" : ""));
  }
  EXPECT_THAT(elements, ElementsAre("com.bv.lumivane.install.QXHTMLHelloPanel#readme",
                                    "com.bv.lumivane.install.QXLicensePanel#licence.panel",
                                    "com.bv.lumivane.install.QXAnalyticsPanel#analytics.panel",
                                    "com.bv.lumivane.install.QXShortcutPanel#shortcut.panel",
                                    "com.bv.lumivane.install.QXFinishPanel#finish.panel"));

  // The replay passes every page, and of them only the finish page acts.
  std::filesystem::remove(f.dir.Path("inst/Uninstaller/startuninstall.desktop"));
  // Set before the replay so that the last check can tell whether a page changed it.
  f.data().variables.Set("AnalyticsCheckboxEnabled", "true");
  std::vector<std::string> out, errors;
  AutomatedInstaller replay(
      f.context, registry, sequence, [&](const std::string& l) { out.push_back(l); },
      [&](const std::string& l) { errors.push_back(l); });
  EXPECT_EQ(replay.Run(doc, {}), kExitDone);
  EXPECT_THAT(errors, ::testing::IsEmpty());
  // The file was removed before the replay, so finding it here means the unattended run wrote it.
  EXPECT_TRUE(std::filesystem::exists(f.dir.Path("inst/Uninstaller/startuninstall.desktop")));
  EXPECT_EQ(f.data().variables.Get("AnalyticsCheckboxEnabled"), "true");
}

// Rejecting the licence ends the run at the second page; the page already passed keeps its
// element, and the page quit gets none.
TEST(TarvenixPagesTest, AQuitLeavesNoAnswerFileElementForThePageQuit) {
  test::PageFixture f({{"resources/InfoPanel.info", "Hello\n"},
                       {"com/bv/lumivane/install/Licence_agr0517.txt", "Licence\n"}});
  f.data().panels = {test::Panel("readme", "QXHTMLHelloPanel"),
                     test::Panel("licence.panel", "QXLicensePanel")};
  PanelRegistry registry;
  // Without a state the pointer is null, which is enough here because no path or finish page is
  // listed.
  RegisterTarvenixPages(&registry);
  AnswerFileWriter answers;
  f.context.answers = &answers;
  DynamicVariables dynamic;
  PageSequence sequence(f.context, dynamic, BuiltInConditions(f.data().properties));
  // The final "2" rejects the licence.
  ScriptedConsole console({"1", "2"});
  // A rejection still returns kExitDone, so the last output line is what tells it from a finished
  // installation.
  EXPECT_EQ(ConsoleInstaller(f.context, registry, sequence, console).Run(), kExitDone);
  EXPECT_EQ(console.OutputLines().back(), "License rejected");
  // Read from memory, since this run has no finish page to save the answers to a file.
  pugi::xml_node root = answers.document().document_element();
  EXPECT_TRUE(root.child("com.bv.lumivane.install.QXHTMLHelloPanel"));
  EXPECT_FALSE(root.child("com.bv.lumivane.install.QXLicensePanel"));
}

}  // namespace
}  // namespace tarvenix
