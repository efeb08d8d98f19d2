#ifndef PANELS_QX_SHORTCUT_PANEL_AUTOMATION_HELPER_H_
#define PANELS_QX_SHORTCUT_PANEL_AUTOMATION_HELPER_H_

#include <string>

#include "framework/install/installer_context.h"
#include "framework/install/panel_forms.h"

namespace tarvenix {

// The shortcut page unattended: whatever the page's element holds, no
// shortcut is made (see QXShortcutConsolePanel), and nothing is recorded.
class QXShortcutPanelAutomationHelper : public PanelAutomation {
 public:
  // `context` must outlive the form.
  explicit QXShortcutPanelAutomationHelper(InstallerContext& context) : context_(context) {}

  void CreateInstallationRecord(InstallData& /*data*/, pugi::xml_node& /*panel_root*/) override {}
  bool RunAutomated(InstallData& data, const pugi::xml_node& panel_root, std::string* err) override;

 private:
  InstallerContext& context_;
};

}  // namespace tarvenix

#endif  // PANELS_QX_SHORTCUT_PANEL_AUTOMATION_HELPER_H_
