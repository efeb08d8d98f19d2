/*
 * Finds the GTK themes on disk and switches this process to one of them through the toolkit's
 * settings object. Theme directories are scanned afresh on each call to InstalledStyles, and Apply
 * checks its argument against that list before it touches the settings, so an unknown name changes
 * nothing.
 */
#include "framework/gui/gtk_ui_style.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace tarvenix {
namespace {

std::vector<std::string> ThemeDirectories() {
  std::vector<std::string> dirs;
  dirs.push_back(std::string(g_get_user_data_dir()) + "/themes");
  dirs.push_back(std::string(g_get_home_dir()) + "/.themes");
  for (const gchar* const* dir = g_get_system_data_dirs(); *dir != nullptr; ++dir) {
    dirs.push_back(std::string(*dir) + "/themes");
  }
  return dirs;
}

}  // namespace

std::string GtkUiStyle::SystemStyle() const {
  gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-theme-name", &name, nullptr);
  std::string theme = name != nullptr ? name : CrossPlatformStyle();
  g_free(name);
  return theme;
}

// The set drops a theme found in several directories and sorts the result. Both halves of a pair
// hold the directory name, for example {"Adwaita", "Adwaita"}.
std::vector<std::pair<std::string, std::string>> GtkUiStyle::InstalledStyles() const {
  std::set<std::string> names = {"Adwaita", "HighContrast"};
  for (const std::string& dir : ThemeDirectories()) {
    std::error_code ec;
    // A directory that cannot be opened sets ec and is skipped. The check in the body may set ec
    // too, but increment resets it before the loop tests it again.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      if (std::filesystem::is_directory(it->path() / "gtk-3.0", ec)) {
        names.insert(it->path().filename().string());
      }
    }
  }
  std::vector<std::pair<std::string, std::string>> styles;
  for (const std::string& name : names) styles.emplace_back(name, name);
  return styles;
}

bool GtkUiStyle::Apply(const std::string& identifier, std::string* err) {
  const auto styles = InstalledStyles();
  const bool known = std::any_of(styles.begin(), styles.end(),
                                 [&](const auto& style) { return style.second == identifier; });
  if (!known) {
    *err = "No GTK theme named '" + identifier + "' is installed";
    return false;
  }
  // The theme already in force is not set a second time.
  if (identifier != SystemStyle()) {
    g_object_set(gtk_settings_get_default(), "gtk-theme-name", identifier.c_str(), nullptr);
  }
  return true;
}

}  // namespace tarvenix
