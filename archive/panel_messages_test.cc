/*
 * Pins the precedence of panel message ids and the texts that follow from it. A two-type panel and
 * the list of its nine ids are shared: one test compares the list directly and another fills
 * tables from it, so a change of precedence has to be made in that list. The remaining cases cover
 * alternate names, variables in headlines and short names.
 */
#include "archive/panel_messages.h"

#include <gtest/gtest.h>

namespace tarvenix {
namespace {

// The panel id has a dot of its own, which must come through unchanged in the joined ids.
PanelIdentity TargetPanel() {
  return {{PanelTypeName::FromFullName("com.bv.lumivane.install.QXTargetPanel"),
           PanelTypeName::FromFullName("org.example.panels.TargetPanel")},
          "target.panel"};
}

// Five ids belong to the own type and four to the general one, which does not add
// "target.panel.info" again.
const std::vector<std::string> kTargetPanelInfoIds = {
    "com.bv.lumivane.install.QXTargetPanel.target.panel.info",
    "QXTargetPanel.target.panel.info",
    "target.panel.info",
    "com.bv.lumivane.install.QXTargetPanel.info",
    "QXTargetPanel.info",
    "org.example.panels.TargetPanel.target.panel.info",
    "TargetPanel.target.panel.info",
    "org.example.panels.TargetPanel.info",
    "TargetPanel.info",
};

TEST(PanelMessagesTest, CandidateIdsInOrder) {
  EXPECT_EQ(PanelMessageIds(TargetPanel(), "info"), kTargetPanelInfoIds);
  EXPECT_EQ(PanelMessageIds(TargetPanel(), "info", "Alt"),
            (std::vector<std::string>{"Alt.target.panel.info", "target.panel.info", "Alt.info"}));

  PanelIdentity no_id = TargetPanel();
  // Without a panel id, each of the two types keeps only its full and short form, which makes four
  // ids.
  no_id.panel_id.clear();
  EXPECT_EQ(
      PanelMessageIds(no_id, "info"),
      (std::vector<std::string>{"com.bv.lumivane.install.QXTargetPanel.info", "QXTargetPanel.info",
                                "org.example.panels.TargetPanel.info", "TargetPanel.info"}));
}

// Each candidate wins exactly when it and every later candidate are present
// and no earlier one is.
TEST(PanelMessagesTest, FirstPresentIdWins) {
  const VariableLookup no_variables = [](std::string_view) { return std::nullopt; };
  for (size_t winner = 0; winner < kTargetPanelInfoIds.size(); ++winner) {
    MessageTable table;
    // Neither the bare key nor the bare panel id is a candidate, so these two entries must not be
    // picked up.
    table.Set("info", "unrelated");
    table.Set("target.panel", "unrelated");
    // With `winner` 7, only ids 7 and 8 are present and "text 7" must come back. A wrong order
    // would let a later id win in some round.
    for (size_t i = winner; i < kTargetPanelInfoIds.size(); ++i) {
      table.Set(kTargetPanelInfoIds[i], "text " + std::to_string(i));
    }
    EXPECT_EQ(FindPanelMessage(table, TargetPanel(), "info", no_variables),
              "text " + std::to_string(winner))
        << kTargetPanelInfoIds[winner];
  }
  EXPECT_EQ(FindPanelMessage(MessageTable(), TargetPanel(), "info", no_variables), std::nullopt);
}

TEST(PanelMessagesTest, AlternateNameStopsAtTheOwnType) {
  MessageTable table;
  table.Set("TargetPanel.info", "general");
  table.Set("QXTargetPanel.info", "own type");
  const VariableLookup none = [](std::string_view) { return std::nullopt; };
  // Either entry would be found without the alternate name, so an empty result shows that the
  // panel's type names are left out.
  EXPECT_EQ(FindPanelMessage(table, TargetPanel(), "info", none, "Alt"), std::nullopt);
  table.Set("Alt.info", "alternate");
  EXPECT_EQ(FindPanelMessage(table, TargetPanel(), "info", none, "Alt"), "alternate");
  // The panel id form comes before "Alt.info", so it displaces the text found just above.
  table.Set("target.panel.info", "by id");
  EXPECT_EQ(FindPanelMessage(table, TargetPanel(), "info", none, "Alt"), "by id");
}

TEST(PanelMessagesTest, HeadlinesReplaceVariables) {
  MessageTable table;
  table.Set("com.bv.lumivane.install.QXHTMLHelloPanel.headline",
            "Welcome to the Installation of Tarvenix ${APP_VER}");
  table.Set("com.bv.lumivane.install.QXTargetPanel.headline", "Tarvenix Installation path");
  // The general type has a headline too, and the own type's must win over it.
  table.Set("HelloPanel.headline", "generic welcome");
  const std::map<std::string, std::string, std::less<>> variables = {{"APP_VER", "6.18.1"}};
  const PanelIdentity hello = {
      {PanelTypeName::FromFullName("com.bv.lumivane.install.QXHTMLHelloPanel"),
       PanelTypeName::FromFullName("org.example.panels.HelloPanel")},
      "readme"};
  EXPECT_EQ(FindPanelHeadline(table, hello, MapVariableLookup(variables)),
            "Welcome to the Installation of Tarvenix 6.18.1");
  EXPECT_EQ(FindPanelHeadline(table, TargetPanel(), MapVariableLookup(variables)),
            "Tarvenix Installation path");
}

TEST(PanelMessagesTest, ShortNames) {
  // The cases cover a '$' that comes after the last dot, and a name with neither separator, which
  // is its own short name.
  const struct {
    const char* full;
    const char* short_name;
  } cases[] = {
      {"com.bv.lumivane.install.QXTargetPanel", "QXTargetPanel"},
      {"org.example.Outer$Inner", "Inner"},
      {"Plain", "Plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PanelTypeName::FromFullName(c.full).short_name, c.short_name) << c.full;
  }
}

}  // namespace
}  // namespace tarvenix
