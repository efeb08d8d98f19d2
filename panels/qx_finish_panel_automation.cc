/*
 * Chooses by product profile between registering the menu entry alone and writing the full
 * uninstall entries, and reports success either way.
 */
#include "panels/qx_finish_panel_automation.h"

#include "framework/unpack/install_data.h"
#include "panels/product_menu_entry.h"
#include "panels/qx_finish_console_panel.h"

namespace tarvenix {

bool QXFinishPanelAutomation::RunAutomated(InstallData& data, const pugi::xml_node& /*panel_root*/,
                                           std::string* /*err*/) {
  // This branch does not read INSTALL_PATH, so it works without one.
  if (!profile_.unattended_writes_uninstaller_entry) {
    RegisterProductMenuEntry(data.properties, data.uninstall, profile_);
    return true;
  }
  WriteFinishUninstallEntries(data, data.variables.Get("INSTALL_PATH"), profile_);
  return true;
}

}  // namespace tarvenix
