#include "panels/qx_shortcut_panel_automation_helper.h"

#include "panels/qx_shortcut_console_panel.h"

namespace tarvenix {

bool QXShortcutPanelAutomationHelper::RunAutomated(InstallData& data,
                                                   const pugi::xml_node& /*panel_root*/,
                                                   std::string* /*err*/) {
  SkipShortcuts(data, *context_.logger);
  return true;
}

}  // namespace tarvenix
