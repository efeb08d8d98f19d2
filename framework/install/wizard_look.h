#ifndef FRAMEWORK_INSTALL_WIZARD_LOOK_H_
#define FRAMEWORK_INSTALL_WIZARD_LOOK_H_

#include <cstdint>
#include <optional>
#include <string>

#include "archive/gui_prefs_record.h"
#include "archive/resources.h"

namespace tarvenix {

// How the wizard frame looks, as the installer's display preferences
// ("GUIPrefs") ask for it. Sizes are logical pixels: the toolkit scales them
// on a high-density screen.
struct WizardLook {
  int width = 640;
  int height = 480;
  bool resizable = false;
  bool use_heading_panel = false;
  bool heading_image_on_left = false;
  int heading_line_count = 1;
  double heading_font_size = 1.0;
  // 0xRRGGBB; none: the toolkit's own background.
  std::optional<uint32_t> heading_background;
  bool use_button_icons = false;

  bool operator==(const WizardLook&) const = default;
};

// The look of `prefs`; a modifier that cannot be read keeps its default.
WizardLook LookFromGuiPrefs(const GuiPrefsRecord& prefs);

// A colour written as a hexadecimal number ("0x00ffffff", "#ff8000",
// "ff8000"), of which the low 24 bits are red, green and blue; none when it is
// not such a number.
std::optional<uint32_t> ParseRgbColour(const std::string& text);

// Reads "GUIPrefs" from the archive. A missing record gives the default look;
// one that cannot be decoded fails, naming the resource.
bool LoadWizardLook(const Resources& resources, WizardLook* look, std::string* err);

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_WIZARD_LOOK_H_
