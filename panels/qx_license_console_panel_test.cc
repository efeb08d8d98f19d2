/*
 * Covers the licence page in two layers: the line reader on raw bytes from a test archive, and the
 * page's dialogue on a scripted console. Both take the licence from the entry
 * kConsoleLicenceEntry, which a fixture without files does not have.
 */
#include "panels/qx_license_console_panel.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/console/scripted_console.h"
#include "panels/console_page_test_support.h"

namespace tarvenix {
namespace {

using test::PageFixture;
using ::testing::ElementsAre;

constexpr char kPrompt[] = "Press 1 to accept, 2 to reject, 3 to redisplay";

// The console text of an archive whose licence entry holds `bytes`.
std::string ConsoleTextOf(const std::string& bytes) {
  // The archive lives only as long as this fixture, so the text is returned by value.
  PageFixture f({{kConsoleLicenceEntry, bytes}});
  const ZipReader& zip = f.data().resources->archive();
  return ReadLicenceLines(zip, zip.Find(kConsoleLicenceEntry), f.logger);
}

TEST(ReadLicenceLinesTest, EveryLineEndsInOneLineFeed) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string text;
  };
  // 8191 letters and the CR make 8192 bytes, the size of the reader's buffer, which leaves the LF
  // for the next read.
  const std::string long_line(8191, 'a');  // the CR of the CR LF ends the first read
  // In the mixed case CR, LF and CR LF each end one line and the open "d" gains an LF. CR CR must
  // not merge as CR LF does, and an empty entry must not gain a line.
  const Case cases[] = {
      {"CR LF", "one\r\ntwo\r\n", "one\ntwo\n"},
      {"mixed ends, last line open", "a\rb\nc\r\nd", "a\nb\nc\nd\n"},
      {"empty lines kept", "\r\n\r\nx\n\n", "\n\nx\n\n"},
      {"CR CR is two lines", "a\r\rb", "a\n\nb\n"},
      {"empty", "", ""},
      {"CR LF across reads", long_line + "\r\nb", long_line + "\nb\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConsoleTextOf(c.bytes), c.text) << c.label;
}

TEST(ReadLicenceLinesTest, AMissingEntryGivesAnEmptyTextAndALogLine) {
  PageFixture f;
  EXPECT_EQ(ReadLicenceLines(f.data().resources->archive(), nullptr, f.logger), "");
  EXPECT_THAT(f.log, ::testing::Contains("INFO: Error reading the file"));

  // The page still asks.
  QXLicenseConsolePanel page(f.context, test::Panel("licence.panel", "QXLicensePanel"));
  ScriptedConsole console({"1"});
  EXPECT_TRUE(page.Run(f.data(), console));
  // One prompt only: the empty text does not keep 1 from being accepted.
  EXPECT_EQ(console.prompts(), std::vector<std::string>{kPrompt});
}

TEST(QXLicenseConsolePanelTest, Dialogues) {
  struct Case {
    const char* label;
    std::vector<std::string> input;
    bool result;
    int texts;  // times the licence text was shown
  };
  // Unusable answers repeat the prompt but not the text, so that case still counts one showing.
  // After a 3 the text has been printed twice even if the input then ends.
  const Case cases[] = {
      {"accept", {"1"}, true, 1},
      {"reject", {"2"}, false, 1},
      {"end of input rejects", {}, false, 1},
      {"unusable answers ask again", {"yes", "", "0", "1"}, true, 1},
      {"redisplay, then accept", {"3", "1"}, true, 2},
      {"redisplay, then end of input", {"3"}, false, 2},
  };
  for (const Case& c : cases) {
    PageFixture f({{kConsoleLicenceEntry, "Licence of $APP_NAME\r\nTerms.\r\n"}});
    QXLicenseConsolePanel page(f.context, test::Panel("licence.panel", "QXLicensePanel"));
    ScriptedConsole console(c.input);
    EXPECT_EQ(page.Run(f.data(), console), c.result) << c.label;
    int texts = 0;
    // Compares whole lines, so it also fails if $APP_NAME is not replaced or a CR is left at the
    // end.
    for (const std::string& line : console.OutputLines()) texts += line == "Licence of Tarvenix";
    EXPECT_EQ(texts, c.texts) << c.label;
    if (c.result) {
      EXPECT_FALSE(f.exit.status()) << c.label;
    } else {
      // The end of input must request the same exit and message as an explicit 2.
      EXPECT_EQ(f.exit.status(), kExitDone) << c.label;
      EXPECT_EQ(f.exit.message(), "License rejected") << c.label;
    }
    // Neither acceptance nor rejection is stored.
    EXPECT_FALSE(std::filesystem::exists(f.dir.Path("home/.java"))) << c.label;
  }
}

TEST(QXLicenseConsolePanelTest, ExactPage) {
  PageFixture f({{kConsoleLicenceEntry, "Licence of $APP_NAME\r\nTerms.\r\n"}});
  QXLicenseConsolePanel page(f.context, test::Panel("licence.panel", "QXLicensePanel"));
  // The 3 sets the length of the rule, as 10 does for the ten-character rule on the welcome page.
  ScriptedConsole console({"1"}, 3);
  ASSERT_TRUE(page.Run(f.data(), console));
  const std::string rule = "\u2500\u2500\u2500";
  // The empty line before the prompt comes from the text's final line feed plus the one Println
  // adds; the accepted 1 is echoed on the prompt line.
  EXPECT_THAT(console.OutputLines(),
              ElementsAre("", rule, "Tarvenix License agreement", rule, "", "Licence of Tarvenix",
                          "Terms.", "", std::string(kPrompt) + "1"));
}

TEST(QXLicenseConsolePanelTest, PropertiesModeAsksNothing) {
  PageFixture f({{kConsoleLicenceEntry, "Licence"}});
  QXLicenseConsolePanel page(f.context, test::Panel("licence.panel", "QXLicensePanel"));
  // No console is passed, and the page lets the installation go on without an answer.
  EXPECT_TRUE(page.RunWithProperties(f.data(), {}));
  EXPECT_FALSE(f.exit.status());
}

}  // namespace
}  // namespace tarvenix
