/*
 * Runs the welcome page on scripted consoles and checks its text, its choices and its runtime
 * checks. Most tests set up a PageFixture with a greeting resource, run the page once, and compare
 * the printed lines and the exit request. The two ways of returning false are kept apart: quitting
 * requests an exit with a message, a refused runtime requests none.
 */
#include "panels/qx_html_hello_console_panel.h"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/console/scripted_console.h"
#include "panels/console_page_test_support.h"

namespace tarvenix {
namespace {

using test::PageFixture;
using ::testing::ElementsAre;

// Mixes the $NAME and ${APP_VER} forms, so both replacement steps have to work for the expected
// line.
constexpr char kGreeting[] = "Starting $APP_NAME ${APP_VER} installation\n";
// Ten characters, to match the 10 given to the console in the first test.
const std::string kRule = "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500";
constexpr char kPrompt[] = "Press 1 to continue, 2 to quit, 3 to redisplay";

TEST(QXHTMLHelloConsolePanelTest, ShowsTheGreetingUntilAnAnswerIsUsable) {
  PageFixture f({{"resources/InfoPanel.info", kGreeting}});
  QXHTMLHelloConsolePanel page(f.context, test::Panel("readme", "QXHTMLHelloPanel"));
  // An empty answer, "x" and "4" are each asked again without a new heading; " 1 " counts as 1
  // despite the spaces.
  ScriptedConsole console({"", "x", "4", " 1 "}, 10);
  EXPECT_TRUE(page.Run(f.data(), console));
  // The empty line after the greeting comes from the greeting's own line feed followed by the one
  // Println adds. The first prompt stands bare because its answer was empty.
  EXPECT_THAT(console.OutputLines(),
              ElementsAre("", kRule, "Welcome to the Installation of Tarvenix 6.18.1", kRule, "",
                          "Starting Tarvenix 6.18.1 installation", "", std::string(kPrompt),
                          std::string(kPrompt) + "x", std::string(kPrompt) + "4",
                          std::string(kPrompt) + " 1 ", "Please read the following information: "));
  EXPECT_FALSE(f.exit.status());
}

TEST(QXHTMLHelloConsolePanelTest, QuitRedisplayAndTheEndOfInput) {
  struct Case {
    const char* label;
    std::vector<std::string> input;
    bool result;
    int headings;
  };
  // Each 3 adds one heading to the first, so "3", "3", "2" shows three.
  const Case cases[] = {
      {"quit", {"2"}, false, 1},
      {"end of input", {}, false, 1},
      {"redisplay, then go on", {"3", "1"}, true, 2},
      {"redisplay twice, then quit", {"3", "3", "2"}, false, 3},
  };
  for (const Case& c : cases) {
    PageFixture f({{"resources/InfoPanel.info", kGreeting}});
    QXHTMLHelloConsolePanel page(f.context, test::Panel("readme", "QXHTMLHelloPanel"));
    ScriptedConsole console(c.input);
    EXPECT_EQ(page.Run(f.data(), console), c.result) << c.label;
    int headings = 0;
    for (const std::string& line : console.OutputLines()) {
      // Adds 1 for a line that matches as a whole, 0 otherwise.
      headings += line == "Welcome to the Installation of Tarvenix 6.18.1";
    }
    EXPECT_EQ(headings, c.headings) << c.label;
    if (c.result) {
      EXPECT_FALSE(f.exit.status()) << c.label;
    } else {
      EXPECT_EQ(f.exit.status(), kExitDone) << c.label;
      EXPECT_EQ(f.exit.message(), "Quit pressed") << c.label;
    }
  }
}

TEST(QXHTMLHelloConsolePanelTest, RefusesOldAndThirtyTwoBitRuntimes) {
  struct Case {
    const char* os;
    const char* version;
    const char* bits;
    std::optional<std::string> refusal;
  };
  // 17.0.2 and 17.0.3 lie on either side of the accepted limit. "21" shows that a version without
  // dots is understood, and a text that is no version is refused like an old one.
  const Case cases[] = {
      {"Linux", "17.0.3", "64", std::nullopt},
      {"Linux", "21", "64", std::nullopt},
      {"Linux", "17.0.2", "64", "Please install Java JRE 11.0.10 64-Bit or a more recent version"},
      {"Mac OS X", "17.0.2", "64",
       "Please install Java JDK 11.0.10 64-Bit or a more recent version"},
      {"Linux", "not a version", "64",
       "Please install Java JRE 11.0.10 64-Bit or a more recent version"},
      {"Linux", "17.0.8", "32",
       "Java JRE 64-Bit is required.\n Please install Java JRE 11.0.10 64-Bit or a more recent "
       "version"},
      {"Mac OS X", "17.0.8", "32",
       "Java JDK 64-Bit is required.\n Please install Java JDK 11.0.10 64-Bit or a more recent "
       "version"},
  };
  for (const Case& c : cases) {
    SystemProperties properties(
        {{"os.name", c.os}, {"java.version", c.version}, {"sun.arch.data.model", c.bits}});
    EXPECT_EQ(WelcomeRuntimeRefusal(properties), c.refusal) << c.os << " " << c.version;
  }

  // The page says so instead of greeting, and the installation fails.
  PageFixture f({{"resources/InfoPanel.info", kGreeting}});
  // Changed after the fixture is built but before the run, as the page reads the properties on
  // each pass.
  f.data().properties.Set("java.version", "17.0.2");
  QXHTMLHelloConsolePanel page(f.context, test::Panel("readme", "QXHTMLHelloPanel"));
  // The "1" would continue if the page asked; the single output line below shows that it does not.
  ScriptedConsole console({"1"});
  EXPECT_FALSE(page.Run(f.data(), console));
  EXPECT_THAT(console.OutputLines(),
              ElementsAre("Please install Java JRE 11.0.10 64-Bit or a more recent version"));
  EXPECT_FALSE(f.exit.status());
}

// A console that runs `after_read` after each line it reads.
class HookedConsole : public ScriptedConsole {
 public:
  HookedConsole(std::vector<std::string> input, std::function<void()> after_read)
      : ScriptedConsole(std::move(input)), after_read_(std::move(after_read)) {}
  // The hook runs after the base class has taken the line but before the page acts on it, so a
  // change made there is in place for the next pass. It also runs at the end of input.
  std::optional<std::string> ReadLine(const std::string& prompt) override {
    std::optional<std::string> line = ScriptedConsole::ReadLine(prompt);
    after_read_();
    return line;
  }

 private:
  std::function<void()> after_read_;
};

TEST(QXHTMLHelloConsolePanelTest, RedisplayChecksTheRuntimeAgain) {
  PageFixture f({{"resources/InfoPanel.info", kGreeting}});
  QXHTMLHelloConsolePanel page(f.context, test::Panel("readme", "QXHTMLHelloPanel"));
  // The first pass still sees the fixture's runtime; reading "3" turns it into a 32-bit one, which
  // the second pass refuses.
  HookedConsole console({"3", "1"}, [&f] { f.data().properties.Set("sun.arch.data.model", "32"); });
  EXPECT_FALSE(page.Run(f.data(), console));
  // The refusal holds a line feed followed by a space, so its last output line starts with that
  // space.
  EXPECT_EQ(console.OutputLines().back(),
            " Please install Java JRE 11.0.10 64-Bit or a more recent version");
  // The "1" is left unread, since the second pass ends before its prompt.
  EXPECT_EQ(console.remaining(), 1u);
}

TEST(QXHTMLHelloConsolePanelTest, GreetingText) {
  // Two markers show that the replacement goes on after the first, and the unknown $UNKNOWN has to
  // stay as it is.
  PageFixture f({{"resources/InfoPanel.info", "v${APP_VER} ${APP_VER} $APP_NAME $UNKNOWN"}});
  EXPECT_EQ(WelcomeText(f.data()), "v6.18.1 6.18.1 Tarvenix $UNKNOWN");

  PageFixture missing;
  EXPECT_EQ(WelcomeText(missing.data()), "Error : could not load the info text !");
  QXHTMLHelloConsolePanel page(missing.context, test::Panel("readme", "QXHTMLHelloPanel"));
  ScriptedConsole console({"1"});
  // An unreadable greeting does not stop the page: the error text takes its place and 1 still
  // continues.
  EXPECT_TRUE(page.Run(missing.data(), console));
  EXPECT_THAT(console.OutputLines(), ::testing::Contains("Error : could not load the info text !"));
}

}  // namespace
}  // namespace tarvenix
