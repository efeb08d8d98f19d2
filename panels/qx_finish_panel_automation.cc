#include "panels/qx_finish_panel_automation.h"

#include "framework/unpack/install_data.h"
#include "panels/qx_finish_console_panel.h"

namespace tarvenix {

bool QXFinishPanelAutomation::RunAutomated(InstallData& data, const pugi::xml_node& /*panel_root*/,
                                           std::string* /*err*/) {
  WriteFinishUninstallEntries(data, data.variables.Get("INSTALL_PATH"));
  return true;
}

}  // namespace tarvenix
