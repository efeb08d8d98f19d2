/*
 * Derives both paths from the user's home directory and passes them one at a time to the rollback.
 */
#include "panels/product_outside_files.h"

#include "framework/install/installation_rollback.h"
#include "panels/product_menu_entry.h"

namespace tarvenix {

std::vector<std::string> ProductOutsideFiles(const SystemProperties& properties) {
  std::vector<std::string> files;
  std::optional<std::string> menu_entry = ProductMenuEntryPath(properties);
  // A missing path means another system or an empty home, so past this line user_home() is not
  // empty and the marker cannot end up directly under the root.
  if (!menu_entry) return files;
  files.push_back(*menu_entry);
  std::string home = properties.user_home();
  if (!home.ends_with('/')) home += '/';
  files.push_back(home + ".tarvenix-bridge/installed");
  return files;
}

void WatchProductOutsideFiles(InstallerContext& context) {
  if (context.rollback == nullptr || context.data == nullptr) return;
  for (const std::string& path : ProductOutsideFiles(context.data->properties)) {
    context.rollback->Watch(path);
  }
}

}  // namespace tarvenix
