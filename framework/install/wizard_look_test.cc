// The frame's look from the display preferences record.

#include "framework/install/wizard_look.h"

#include <gtest/gtest.h>

namespace tarvenix {
namespace {

TEST(WizardLookTest, TheInstallersPreferencesGiveItsFrame) {
  GuiPrefsRecord prefs;
  prefs.width = 640;
  prefs.height = 480;
  prefs.resizable = false;
  // labelGap, layoutAnchor and useLabelIcons match no branch of LookFromGuiPrefs, so the
  // comparison at the end also shows that unknown keys change nothing.
  prefs.modifier = {{"headingBackgroundColor", "0x00ffffff"},
                    {"headingFontSize", "1.0"},
                    {"headingImageOnLeft", "no"},
                    {"headingLineCount", "1"},
                    {"labelGap", "2"},
                    {"layoutAnchor", "NORTHWEST"},
                    {"useButtonIcons", "yes"},
                    {"useHeadingPanel", "yes"},
                    {"useLabelIcons", "no"}};
  WizardLook want;
  want.width = 640;
  want.height = 480;
  want.use_heading_panel = true;
  want.heading_background = 0xffffff;
  want.use_button_icons = true;
  // The defaulted operator== compares every member, so the fields left alone in want are checked
  // against their defaults too.
  EXPECT_EQ(LookFromGuiPrefs(prefs), want);
}

TEST(WizardLookTest, UnreadableModifiersKeepTheirDefaults) {
  GuiPrefsRecord prefs;  // no size: the framework's own 640 x 480
  prefs.resizable = true;
  // The unreadable values fail in different ways: "white" has no hex digit at its start, "maybe"
  // is no switch word, 1.5 is not whole and -2 is not above zero. Two readable modifiers are mixed
  // in to show that a failure does not stop the loop.
  prefs.modifier = {{"headingBackgroundColor", "white"}, {"useButtonIcons", "maybe"},
                    {"useHeadingPanel", "true"},         {"headingImageOnLeft", "yes"},
                    {"headingLineCount", "1.5"},         {"headingFontSize", "-2"}};
  const WizardLook look = LookFromGuiPrefs(prefs);
  EXPECT_EQ(look.width, 640);
  EXPECT_EQ(look.height, 480);
  EXPECT_TRUE(look.resizable);
  EXPECT_EQ(look.heading_background, std::nullopt);
  EXPECT_FALSE(look.use_button_icons);
  EXPECT_TRUE(look.use_heading_panel);
  EXPECT_TRUE(look.heading_image_on_left);
  EXPECT_EQ(look.heading_line_count, 1);
  EXPECT_EQ(look.heading_font_size, 1.0);
}

TEST(WizardLookTest, ColoursAreHexadecimalRgbWithAnyAlphaDropped) {
  // The cases sit at the edges of the parser: both prefixes and none, mixed case, eight digits
  // whose top byte is dropped, nine digits, a prefix with nothing after it, and a sign, which is
  // no hex digit.
  const struct {
    const char* text;
    std::optional<uint32_t> rgb;
  } cases[] = {
      {"0x00ffffff", 0xffffff}, {"0xFF8000", 0xff8000},    {"#0a0B0c", 0x0a0b0c},
      {"ff8000", 0xff8000},     {"0x80123456", 0x123456},  {"0x", std::nullopt},
      {"", std::nullopt},       {"#12345g", std::nullopt}, {"0x123456789", std::nullopt},
      {"-1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRgbColour(c.text), c.rgb) << c.text;
}

}  // namespace
}  // namespace tarvenix
