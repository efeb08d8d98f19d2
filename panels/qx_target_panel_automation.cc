#include "panels/qx_target_panel_automation.h"

#include <pugixml.hpp>

#include "panels/target_path_checks.h"
#include "panels/uninstall_registry_entry.h"

namespace tarvenix {

QXTargetPanelAutomation::QXTargetPanelAutomation(InstallerContext& context, LinePrinter error_line,
                                                 std::vector<std::string> open_files_tools,
                                                 const ProductProfile& profile)
    : context_(context),
      error_line_(std::move(error_line)),
      rights_(context.data->properties, *context.runner, *context.logger, *context.exit,
              context.data->variables.Get("APP_NAME").value_or(""), std::move(open_files_tools),
              profile) {}

void QXTargetPanelAutomation::AttachInstallState(const InstallCheckerState* state) {
  state_ = state;
  RegisterUninstallEntryCleanup(context_, state);
}

void QXTargetPanelAutomation::CreateInstallationRecord(InstallData& data,
                                                       pugi::xml_node& panel_root) {
  WriteInstallPathRecord(data, panel_root);
}

bool QXTargetPanelAutomation::ApplyAnswer(InstallData& data, const pugi::xml_node& panel_root,
                                          std::string* err) {
  const std::string given = panel_root.child(kInstallPathElement).text().as_string();
  // An empty answer would install into whatever the working directory is.
  if (given.find_first_not_of(" \t\r\n") == std::string::npos) {
    *err = "The answer file gives no <" + std::string(kInstallPathElement) + "> for panel " +
           panel_root.attribute("id").as_string();
    return false;
  }
  // The directory checked, emptied, installed into and recorded is one and
  // the same absolute path, whatever "." or ".." the answer holds.
  const std::string path = TargetPathChecks(data).Normalize(data.variables.Replace(given));
  if (TargetPathChecks::HoldsIncompatibleInstallation(path)) {
    *err = data.messages.Get("TargetPanel.incompatibleInstallation");
    return false;
  }
  data.variables.Set(kInstallPathVariable, path);
  return true;
}

bool QXTargetPanelAutomation::RunAutomated(InstallData& data, const pugi::xml_node& panel_root,
                                           std::string* err) {
  if (!ApplyAnswer(data, panel_root, err)) return false;
  const std::string path = data.variables.Get(kInstallPathVariable).value_or("");
  if (!rights_.Check(path, LineReportChannel(error_line_))) {
    // The reason is on the error stream already. Going on would unpack into
    // a directory that is someone else's or in use, and its uninstaller
    // would later delete all of it.
    if (!context_.exit->status()) *err = "Installation path " + path + " refused";
    return false;
  }
  UpdateRegistryUninstall(path, data, context_.registry,
                          state_ != nullptr && state_->install_for_current_user());
  return ApplyAnswer(data, panel_root, err);
}

void QXTargetPanelAutomation::ProcessOptions(InstallData& data,
                                             const std::map<std::string, std::string>& overrides) {
  auto it = overrides.find(kInstallPathVariable);
  if (it == overrides.end()) return;
  const std::string path = TargetPathChecks(data).Normalize(data.variables.Replace(it->second));
  if (TargetPathChecks::HoldsIncompatibleInstallation(path)) {
    error_line_(data.messages.Get("TargetPanel.incompatibleInstallation"));
    return;
  }
  data.variables.Set(kInstallPathVariable, path);
}

}  // namespace tarvenix
