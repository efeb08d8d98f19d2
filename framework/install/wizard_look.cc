/*
 * Turns the installer's display preferences into the look of the wizard frame. LoadWizardLook
 * fetches and decodes the record, then LookFromGuiPrefs starts from a default WizardLook and
 * overwrites what the record gives usable values for. The parsers return nullopt for text they
 * cannot read, so a bad modifier costs only its own setting, while a record that cannot be decoded
 * fails the whole load.
 */
#include "framework/install/wizard_look.h"

#include <cerrno>
#include <cstdlib>

namespace tarvenix {
namespace {

// The framework writes its switches as "yes" and "no"; "true" is taken too.
std::optional<bool> ParseSwitch(const std::string& text) {
  if (text == "yes" || text == "true") return true;
  if (text == "no" || text == "false") return false;
  return std::nullopt;
}

std::optional<double> ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // The text must be a number to its last character, so "12pt" is refused. Writing !(value > 0)
  // instead of value <= 0 also turns away NaN, for which every comparison is false.
  if (errno != 0 || *end != '\0' || !(value > 0) || value > 100) return std::nullopt;
  return value;
}

}  // namespace

std::optional<uint32_t> ParseRgbColour(const std::string& text) {
  std::string digits = text;
  if (digits.rfind("0x", 0) == 0 || digits.rfind("0X", 0) == 0) {
    digits = digits.substr(2);
  } else if (!digits.empty() && digits[0] == '#') {
    digits = digits.substr(1);
  }
  // Eight hex digits fill the 32 bits of value exactly, so the shifts below cannot push a digit
  // out.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : digits) {
    int nibble;
    if (c >= '0' && c <= '9') {
      nibble = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      nibble = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      nibble = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = (value << 4) | static_cast<uint32_t>(nibble);
  }
  // Drops a leading alpha byte: 0x80123456 becomes 0x123456.
  return value & 0xffffffu;
}

WizardLook LookFromGuiPrefs(const GuiPrefsRecord& prefs) {
  WizardLook look;
  if (prefs.width > 0) look.width = prefs.width;
  if (prefs.height > 0) look.height = prefs.height;
  look.resizable = prefs.resizable;
  for (const auto& [key, value] : prefs.modifier) {
    if (key == "headingBackgroundColor") {
      look.heading_background = ParseRgbColour(value);
    } else if (key == "useHeadingPanel") {
      look.use_heading_panel = ParseSwitch(value).value_or(look.use_heading_panel);
    } else if (key == "headingImageOnLeft") {
      look.heading_image_on_left = ParseSwitch(value).value_or(look.heading_image_on_left);
    } else if (key == "useButtonIcons") {
      look.use_button_icons = ParseSwitch(value).value_or(look.use_button_icons);
    } else if (key == "headingLineCount") {
      std::optional<double> lines = ParseNumber(value);
      // Only whole numbers count: 1.5 casts to 1, differs and is ignored. ParseNumber's limit of
      // 100 keeps the cast within int.
      if (lines && *lines == static_cast<int>(*lines))
        look.heading_line_count = static_cast<int>(*lines);
    } else if (key == "headingFontSize") {
      look.heading_font_size = ParseNumber(value).value_or(look.heading_font_size);
    }
  }
  return look;
}

bool LoadWizardLook(const Resources& resources, WizardLook* look, std::string* err) {
  *look = WizardLook{};
  const std::string name(kGuiPrefsResourceName);
  std::string why;
  // The default look is already in place, so a missing record succeeds and the reason in why is
  // dropped.
  if (resources.Find(name, &why) == nullptr) return true;
  std::string bytes;
  GuiPrefsRecord prefs;
  if (!resources.GetBytes(name, &bytes, err)) return false;
  if (!DecodeGuiPrefs(bytes, &prefs, &why)) {
    *err = Resources::FailedToReadMessage(name) + ": " + why;
    return false;
  }
  *look = LookFromGuiPrefs(prefs);
  return true;
}

}  // namespace tarvenix
