#ifndef PANELS_QX_SHORTCUT_PANEL_AUTOMATION_HELPER_H_
#define PANELS_QX_SHORTCUT_PANEL_AUTOMATION_HELPER_H_

#include <memory>
#include <string>

#include "framework/install/installer_context.h"
#include "framework/install/panel_forms.h"
#include "panels/windows_shortcuts.h"

namespace tarvenix {

// The shortcut page unattended. Off Windows, whatever the page's element
// holds, no shortcut is made (see QXShortcutConsolePanel) and nothing is
// recorded. On Windows, given the shell's shortcut service, the element's
// choices are made at once; a failure is only logged.
class QXShortcutPanelAutomationHelper : public PanelAutomation {
 public:
  // `context` and `service` (may be null: none on this system) must outlive
  // the form.
  explicit QXShortcutPanelAutomationHelper(InstallerContext& context,
                                           WindowsShortcutService* service = nullptr)
      : context_(context), service_(service) {}

  // The choices of the replayed element, when there was one on Windows.
  void CreateInstallationRecord(InstallData& data, pugi::xml_node& panel_root) override;
  bool RunAutomated(InstallData& data, const pugi::xml_node& panel_root, std::string* err) override;

 private:
  InstallerContext& context_;
  WindowsShortcutService* service_;
  std::unique_ptr<WindowsShortcuts> shortcuts_;
};

}  // namespace tarvenix

#endif  // PANELS_QX_SHORTCUT_PANEL_AUTOMATION_HELPER_H_
