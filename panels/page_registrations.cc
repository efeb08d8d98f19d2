#include "panels/page_registrations.h"

#include <memory>

#include "framework/unpack_step.h"
#include "panels/qx_target_console_panel.h"
#include "panels/qx_target_panel_automation.h"

namespace tarvenix {

void RegisterTarvenixPages(PanelRegistry* pages) {
  // The installation page is the framework's own unpacking, shown in lines.
  pages->RegisterConsole("com.bv.lumivane.install.QXInstallConsolePanel",
                         [](InstallerContext& context, const PanelRecord& panel) {
                           return std::make_unique<UnpackConsolePanel>(context, panel);
                         });
  pages->RegisterAutomation("com.bv.lumivane.install.QXInstallPanelAutomationHelper",
                            [](InstallerContext& context, const PanelRecord&) {
                              return std::make_unique<UnpackPanelAutomation>(context);
                            });
  pages->RegisterConsole("com.bv.lumivane.install.QXTargetConsolePanel",
                         [](InstallerContext& context, const PanelRecord&) {
                           return std::make_unique<QXTargetConsolePanel>(context);
                         });
  pages->RegisterAutomation("com.bv.lumivane.install.QXTargetPanelAutomation",
                            [](InstallerContext& context, const PanelRecord&) {
                              return std::make_unique<QXTargetPanelAutomation>(context);
                            });
}

}  // namespace tarvenix
