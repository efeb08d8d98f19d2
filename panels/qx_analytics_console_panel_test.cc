/*
 * Plays scripted input to the page and checks what it leaves behind: its result, the variable, the
 * stored preference, the log and the printed lines. Each case gets a fresh fixture, so a consent
 * recorded by one cannot leak into the next.
 */
#include "panels/qx_analytics_console_panel.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/console/scripted_console.h"
#include "panels/analytics_consent.h"
#include "panels/console_page_test_support.h"

namespace tarvenix {
namespace {

using test::PageFixture;
using ::testing::ElementsAre;

TEST(QXAnalyticsConsolePanelTest, Dialogues) {
  struct Case {
    const char* label;
    // The first entry answers the question and the second ends the pause; where an entry is
    // missing, the page meets the end of input.
    std::vector<std::string> input;
    bool result;
  };
  const Case cases[] = {
      {"Enter, then a key", {"", "k"}, true},
      {"any other text goes on", {"no", ""}, true},
      {"X exits", {"X"}, false},
      {"x exits", {"x"}, false},
      {"x among other text does not", {" x", ""}, true},
      {"end of input at the question exits", {}, false},
      {"end of input at the pause goes on", {""}, true},
  };
  for (const Case& c : cases) {
    PageFixture f;
    QXAnalyticsConsolePanel page(f.context);
    ScriptedConsole console(c.input);
    EXPECT_EQ(page.Run(f.data(), console), c.result) << c.label;
    // Nothing may be left over: the page reads once at the question and, unless it exits there,
    // once at the pause.
    EXPECT_EQ(console.remaining(), 0u) << c.label;
    // "true" is the value the variable has before the page runs, so finding it again shows that an
    // exit left it untouched.
    EXPECT_EQ(f.data().variables.Get(kAnalyticsVariable), c.result ? "ENABLED" : "true") << c.label;
    EXPECT_EQ(f.Preference(kAnalyticsLicenceKey),
              c.result ? std::optional<std::string>("true") : std::nullopt)
        << c.label;
    // Exiting here is a failed installation, not the user's quit.
    EXPECT_FALSE(f.exit.status()) << c.label;
  }
}

TEST(QXAnalyticsConsolePanelTest, ExactPage) {
  PageFixture f;
  QXAnalyticsConsolePanel page(f.context);
  ScriptedConsole console({"", ""});
  ASSERT_TRUE(page.Run(f.data(), console));
  // The confirmation is printed with two line feeds after it: one ends its line, the other makes
  // the empty line before the question. The notice comes from a single Println, but its own line
  // breaks spread it over four elements, the second of which ends in a space.
  EXPECT_THAT(
      console.OutputLines(),
      ElementsAre("",
                  "I have read and understood the BV Privacy Policy "
                  "(https://www.brevalon.example/legal/privacy) and BV Terms of Use "
                  "(https://www.brevalon.example/legal/terms-of-use).",
                  "", "Press Enter to continue, X to exit", "",
                  "BV int N.V (as data controller) collects and uses anonymous features usage "
                  "statistics (directly or by BV affiliates) when you use the application for "
                  "the purpose of continuously improving the application.",
                  "You can stop the collection of your features usage statistics when you use "
                  "the application at any time with effect for the future ",
                  "or update your preferences via the menu",
                  "Help > User Preferences > General Settings", "Press anything to continue", "",
                  "Analytics service enabled"));
}

TEST(QXAnalyticsConsolePanelTest, KeepsTheNodesOtherKeysAndSurvivesAStoreFailure) {
  PageFixture f;
  std::string err;
  JavaUserPreferences preferences = f.preferences();
  // Puts another key into the node that the consent is written to, so that a write replacing the
  // whole node would be noticed.
  ASSERT_TRUE(preferences.Put(kAnalyticsPreferencesNode, "TarvenixLicenseTEMP", "v1", &err)) << err;
  QXAnalyticsConsolePanel page(f.context);
  ScriptedConsole console({"", ""});
  ASSERT_TRUE(page.Run(f.data(), console));
  EXPECT_EQ(f.Preference("TarvenixLicenseTEMP"), "v1");
  EXPECT_EQ(f.Preference(kAnalyticsLicenceKey), "true");

  // A home the store cannot be made in: the page still goes on, and says why in the log.
  PageFixture blocked;
  // The preferences live in directories below home/.java; a plain file of that name makes creating
  // them fail.
  test::WriteFile(blocked.dir.Path("home/.java"), "a file, not a directory");
  QXAnalyticsConsolePanel page2(blocked.context);
  ScriptedConsole console2({"", ""});
  EXPECT_TRUE(page2.Run(blocked.data(), console2));
  // The variable is set even though the preference could not be stored, so the rest of the
  // installation still sees the consent.
  EXPECT_EQ(blocked.data().variables.Get(kAnalyticsVariable), "ENABLED");
  bool logged = false;
  // Only the beginning is compared, since the rest is the store's own error text.
  for (const std::string& line : blocked.log) {
    logged = logged || line.starts_with("WARNING: Cannot record the analytics consent: ");
  }
  EXPECT_TRUE(logged);
}

TEST(QXAnalyticsConsolePanelTest, PropertiesModeRecordsNothing) {
  PageFixture f;
  QXAnalyticsConsolePanel page(f.context);
  EXPECT_TRUE(page.RunWithProperties(f.data(), {}));
  // The variable keeps its starting value, and the missing .java shows that the store was not even
  // created.
  EXPECT_EQ(f.data().variables.Get(kAnalyticsVariable), "true");
  EXPECT_FALSE(std::filesystem::exists(f.dir.Path("home/.java")));
}

}  // namespace
}  // namespace tarvenix
