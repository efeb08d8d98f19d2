#ifndef FRAMEWORK_GUI_GTK_UI_STYLE_H_
#define FRAMEWORK_GUI_GTK_UI_STYLE_H_

#include <string>
#include <utility>
#include <vector>

#include "framework/base/ui_style.h"

namespace tarvenix {

// Styles are GTK themes: the platform's own style is the desktop's theme,
// the cross-platform one GTK's built-in "Adwaita". Applying one sets the
// theme of this process only. UI thread only.
class GtkUiStyle : public UiStyle {
 public:
  std::string SystemStyle() const override;
  std::string CrossPlatformStyle() const override { return "Adwaita"; }
  // GTK's built-in themes and every theme with a GTK 3 part in the theme
  // directories of the user and the system.
  std::vector<std::pair<std::string, std::string>> InstalledStyles() const override;
  bool Apply(const std::string& identifier, std::string* err) override;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_GUI_GTK_UI_STYLE_H_
