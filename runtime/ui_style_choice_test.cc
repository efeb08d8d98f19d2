/*
 * Runs the style choice against a fake that records each identifier it is asked to apply, then
 * compares the recorded order and the number of log lines with a table.
 */
#include "runtime/ui_style_choice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvenix {
namespace {

class FakeUiStyle : public UiStyle {
 public:
  std::string SystemStyle() const override { return system; }
  std::string CrossPlatformStyle() const override { return "Metal"; }
  std::vector<std::pair<std::string, std::string>> InstalledStyles() const override {
    // Name and identifier differ for Nimbus, so an expected "NimbusId" shows that the identifier,
    // not the name, reaches Apply.
    return {{"Metal", "Metal"}, {"Nimbus", "NimbusId"}};
  }
  bool Apply(const std::string& identifier, std::string* err) override {
    // Recorded before the refusal below, so a refused attempt still shows up in `applied`.
    applied.push_back(identifier);
    if (identifier == refused) {
      *err = "cannot apply " + identifier;
      return false;
    }
    return true;
  }
  std::string system;
  std::string refused;
  std::vector<std::string> applied;
};

TEST(UiStyleChoiceTest, GtkImitationIsReplacedAndNimbusIsTheFallback) {
  struct Case {
    const char* label;
    std::string system, refused;
    std::vector<std::string> applied;
    bool passed_over;
  } cases[] = {
      {"own style", "Motif", "", {"Motif"}, false},
      {"GTK imitation", "com.sun.java.swing.plaf.gtk.GTKLookAndFeel", "", {"Metal"}, false},
      {"refused: Nimbus", "Motif", "Motif", {"Motif", "NimbusId"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeUiStyle ui;
    ui.system = c.system;
    ui.refused = c.refused;
    Logger logger;
    std::vector<std::string> lines;
    logger.AddSink(LogLevel::kFinest,
                   [&lines](LogLevel, const std::string& line) { lines.push_back(line); });
    ApplyMakerUiStyle(&ui, logger);
    EXPECT_EQ(ui.applied, c.applied);
    // In the refused case "Motif" logs one line and the accepted "NimbusId" adds none, which gives
    // 1.
    EXPECT_EQ(lines.size(), c.passed_over ? 1u : 0u);
  }
  Logger logger;
  ApplyMakerUiStyle(nullptr, logger);  // no graphical form: nothing to do
}

}  // namespace
}  // namespace tarvenix
