/*
 * Replays recorded shortcut choices without asking anything. On Windows with a service,
 * RunAutomated refreshes the definitions, reads the recorded element into the object's choices and
 * creates the shortcuts, and it returns true even when a step fails. CreateInstallationRecord
 * later writes the choices kept in shortcuts_.
 */
#include "panels/qx_shortcut_panel_automation_helper.h"

#include "panels/qx_shortcut_console_panel.h"

namespace tarvenix {

bool QXShortcutPanelAutomationHelper::RunAutomated(InstallData& data,
                                                   const pugi::xml_node& panel_root,
                                                   std::string* /*err*/) {
  if (!data.properties.IsWindows()) return true;
  if (service_ == nullptr) {
    SkipShortcuts(data, *context_.logger);
    return true;
  }
  // Shortcuts are a convenience: whatever goes wrong here, the replay goes
  // on and installs the product.
  shortcuts_ = std::make_unique<WindowsShortcuts>(data, *service_, *context_.logger);
  std::string failure;
  // The first step that fails stops the chain, so nothing is created from choices that could not
  // be read, and the extra icons are then left alone.
  if (!shortcuts_->Refresh(&failure) ||
      !ReadShortcutRecord(panel_root, shortcuts_->choices(), &shortcuts_->choices(), &failure) ||
      !shortcuts_->CreateAndRegister(&failure)) {
    context_.logger->Finest("Shortcuts not created: " + failure);
    return true;
  }
  shortcuts_->RemoveExtraIcons();
  return true;
}

void QXShortcutPanelAutomationHelper::CreateInstallationRecord(InstallData& data,
                                                               pugi::xml_node& panel_root) {
  if (!data.properties.IsWindows() || shortcuts_ == nullptr) return;
  WriteShortcutRecord(shortcuts_->choices(), panel_root);
}

}  // namespace tarvenix
