/*
 * Derives the path of the product's menu entry from the user's home and, when something exists
 * there, adds it to the uninstall data; without a path nothing is registered.
 */
#include "panels/product_menu_entry.h"

#include <sys/stat.h>

namespace tarvenix {

std::optional<std::string> ProductMenuEntryPath(const SystemProperties& properties,
                                                const ProductProfile& profile) {
  std::string home = properties.user_home();
  if (!properties.IsLinux() || home.empty()) return std::nullopt;
  if (!home.ends_with('/')) home += '/';
  return home + ".local/share/applications/" + profile.menu_entry_name;
}

bool RegisterProductMenuEntry(const SystemProperties& properties, UninstallData& uninstall,
                              const ProductProfile& profile) {
  std::optional<std::string> path = ProductMenuEntryPath(properties, profile);
  struct stat st {};
  // lstat does not follow links, so an entry that is a symbolic link to a vanished target still
  // counts.
  if (!path || ::lstat(path->c_str(), &st) != 0) return false;
  uninstall.AddFile(*path, true);
  return true;
}

}  // namespace tarvenix
