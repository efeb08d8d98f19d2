/*
 * Checks which resource HelloPageSource picks, what it logs and reports on failure, and that it
 * substitutes variables afresh. Each test fills a PageFixture with archive entries, loads through
 * a source built for a panel, and compares the text, the resource name or the log.
 */
#include "panels/hello_page_source.h"

#include <gtest/gtest.h>

#include "panels/console_page_test_support.h"

namespace tarvenix {
namespace {

using test::PageFixture;

// Runs a table of archive contents against one panel. The case without an id has a readme page
// that must not be found, since there is no id to build its name from. The language case expects
// the "_eng" text while resource_name() still gives the name without the suffix.
TEST(HelloPageSourceTest, ChoosesThePanelsOwnPageOverTheInfoPage) {
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, std::string>> entries;
    const char* panel_id;  // null: the panel has none
    std::optional<std::string> page;
    const char* resource;
  };
  const Case cases[] = {
      {"both",
       {{"resources/QXHTMLHelloPanel.readme", "readme"},
        {"resources/QXHTMLHelloPanel.info", "info"}},
       "readme",
       "readme",
       "QXHTMLHelloPanel.readme"},
      {"only the info page",
       {{"resources/QXHTMLHelloPanel.info", "info"}},
       "readme",
       "info",
       "QXHTMLHelloPanel.info"},
      {"a panel without id",
       {{"resources/QXHTMLHelloPanel.readme", "readme"}},
       nullptr,
       std::nullopt,
       "QXHTMLHelloPanel.info"},
      {"the language's variant first",
       {{"resources/QXHTMLHelloPanel.readme", "readme"},
        {"resources/QXHTMLHelloPanel.readme_eng", "readme in English"}},
       "readme",
       "readme in English",
       "QXHTMLHelloPanel.readme"},
      {"neither", {}, "readme", std::nullopt, "QXHTMLHelloPanel.info"},
  };
  for (const Case& c : cases) {
    // A new fixture and source for each case keep a remembered resource name from leaking into the
    // next one.
    PageFixture f(c.entries);
    PanelRecord panel = test::Panel("readme", "QXHTMLHelloPanel");
    if (c.panel_id == nullptr) panel.panel_id.reset();
    HelloPageSource source(panel);
    std::string err;
    EXPECT_EQ(source.Load(f.data(), f.logger, &err), c.page) << c.label;
    EXPECT_EQ(source.resource_name(), c.resource) << c.label;
    // When both tries fail, the error must name the info page, the last one tried, and not the
    // panel's own.
    if (!c.page) {
      EXPECT_EQ(err,
                "Cannot find named resource: 'QXHTMLHelloPanel.info' AND "
                "'QXHTMLHelloPanel.info_eng'")
          << c.label;
    }
  }
}

TEST(HelloPageSourceTest, AFailedTryIsLoggedAsPassedOver) {
  PageFixture f({{"resources/QXHTMLHelloPanel.info", "info"}});
  HelloPageSource source(test::Panel("readme", "QXHTMLHelloPanel"));
  std::string err;
  ASSERT_EQ(source.Load(f.data(), f.logger, &err), "info");
  // One entry only: the failed try is logged, the successful fallback adds nothing.
  ASSERT_EQ(f.log.size(), 1u);
  EXPECT_EQ(f.log[0],
            "FINEST: Ticket 215944 --- Cannot find named resource: 'QXHTMLHelloPanel.readme' AND "
            "'QXHTMLHelloPanel.readme_eng'");
}

// Each showing reads the page again, with the variables as they are then.
TEST(HelloPageSourceTest, EachLoadSubstitutesTheCurrentVariables) {
  // Covers both variable spellings, an unknown variable that stays as written, a valid two-byte
  // character, and a lone 0xff byte that must become U+FFFD.
  PageFixture f(
      {{"resources/QXHTMLHelloPanel.readme",
        "<p>Version ${APP_VER} into $INSTALL_PATH, $UNKNOWN stays, caf\xc3\xa9 \xff</p>"}});
  HelloPageSource source(test::Panel("readme", "QXHTMLHelloPanel"));
  std::string err;
  f.data().variables.Set("INSTALL_PATH", "/opt/a");
  EXPECT_EQ(source.Load(f.data(), f.logger, &err),
            "<p>Version 6.18.1 into /opt/a, $UNKNOWN stays, caf\u00e9 \ufffd</p>");
  // The same source is loaded again, so text kept from the first load would still show /opt/a.
  f.data().variables.Set("INSTALL_PATH", "/opt/b");
  EXPECT_EQ(source.Load(f.data(), f.logger, &err),
            "<p>Version 6.18.1 into /opt/b, $UNKNOWN stays, caf\u00e9 \ufffd</p>");
}

}  // namespace
}  // namespace tarvenix
