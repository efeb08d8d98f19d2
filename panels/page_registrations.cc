#include "panels/page_registrations.h"

#include <memory>

#include "framework/unpack_step.h"
#include "panels/passive_panel_automation.h"
#include "panels/qx_analytics_console_panel.h"
#include "panels/qx_finish_console_panel.h"
#include "panels/qx_finish_panel_automation.h"
#include "panels/qx_html_hello_console_panel.h"
#include "panels/qx_license_console_panel.h"
#include "panels/qx_shortcut_console_panel.h"
#include "panels/qx_shortcut_panel_automation_helper.h"
#include "panels/qx_target_console_panel.h"
#include "panels/qx_target_panel_automation.h"

namespace tarvenix {

void RegisterTarvenixPages(PanelRegistry* pages, const InstallCheckerState* state) {
  pages->RegisterConsole("com.bv.lumivane.install.QXHTMLHelloConsolePanel",
                         [](InstallerContext& context, const PanelRecord& panel) {
                           return std::make_unique<QXHTMLHelloConsolePanel>(context, panel);
                         });
  pages->RegisterConsole("com.bv.lumivane.install.QXLicenseConsolePanel",
                         [](InstallerContext& context, const PanelRecord& panel) {
                           return std::make_unique<QXLicenseConsolePanel>(context, panel);
                         });
  pages->RegisterConsole("com.bv.lumivane.install.QXAnalyticsConsolePanel",
                         [](InstallerContext& context, const PanelRecord&) {
                           return std::make_unique<QXAnalyticsConsolePanel>(context);
                         });
  for (const char* passive : {"com.bv.lumivane.install.QXHTMLHelloPanelAutomationHelper",
                              "com.bv.lumivane.install.QXLicensePanelAutomationHelper",
                              "com.bv.lumivane.install.QXAnalyticsPanelAutomationHelper"}) {
    pages->RegisterAutomation(passive, [](InstallerContext&, const PanelRecord&) {
      return std::make_unique<PassivePanelAutomation>();
    });
  }
  pages->RegisterConsole("com.bv.lumivane.install.QXShortcutConsolePanel",
                         [](InstallerContext& context, const PanelRecord&) {
                           return std::make_unique<QXShortcutConsolePanel>(context);
                         });
  pages->RegisterAutomation("com.bv.lumivane.install.QXShortcutPanelAutomationHelper",
                            [](InstallerContext& context, const PanelRecord&) {
                              return std::make_unique<QXShortcutPanelAutomationHelper>(context);
                            });
  pages->RegisterConsole("com.bv.lumivane.install.QXFinishConsolePanel",
                         [state](InstallerContext& context, const PanelRecord& panel) {
                           return std::make_unique<QXFinishConsolePanel>(context, panel, state);
                         });
  pages->RegisterAutomation("com.bv.lumivane.install.QXFinishPanelAutomation",
                            [](InstallerContext&, const PanelRecord&) {
                              return std::make_unique<QXFinishPanelAutomation>();
                            });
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
