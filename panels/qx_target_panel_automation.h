#ifndef PANELS_QX_TARGET_PANEL_AUTOMATION_H_
#define PANELS_QX_TARGET_PANEL_AUTOMATION_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/file_util.h"
#include "framework/install/installer_context.h"
#include "framework/install/panel_forms.h"
#include "panels/installation_rights.h"
#include "runtime/install_checker_state.h"

namespace tarvenix {

// The unattended form of the installation-path page, for the product of its
// profile (the earlier-installation check). The replay takes the
// `installpath` child of the page's element, replaces its variables,
// normalises it as the console normalises a typed answer and sets
// INSTALL_PATH to it, unless the directory holds an incompatible installation
// (the replay then stops with "TargetPanel.incompatibleInstallation"). Then
// InstallationRights::Check runs with its reports on the error stream; a
// refusal (foreign content, the product running there) stops the replay
// before anything is written, "Installation path <path> refused", and so does
// a failed probe copy, with exit status 1 requested. Last the first step runs
// once more.
// An element without a non-blank `installpath` stops the replay.
class QXTargetPanelAutomation : public PanelAutomation {
 public:
  using LinePrinter = std::function<void(const std::string&)>;

  // `context` must outlive the page; `error_line` prints a line on the error
  // stream.
  explicit QXTargetPanelAutomation(
      InstallerContext& context, LinePrinter error_line = PrintErrorLine,
      std::vector<std::string> open_files_tools = InstallationRights::DefaultOpenFilesTools(),
      const ProductProfile& profile = kTarvenixProfile);

  // The installation kind (per-user or machine-wide) that decides the
  // registry hive of the uninstall entry on Windows (none: machine-wide);
  // there it also registers the rewrite of the entry's uninstall command at
  // installer exit (uninstall_registry_entry.h). `state` must outlive the
  // run.
  void AttachInstallState(const InstallCheckerState* state);

  void CreateInstallationRecord(InstallData& data, pugi::xml_node& panel_root) override;
  bool RunAutomated(InstallData& data, const pugi::xml_node& panel_root, std::string* err) override;
  // An INSTALL_PATH among `overrides` becomes the install path after variable
  // substitution, unless it holds an incompatible installation (then told on
  // the error stream); no InstallationRights::Check.
  void ProcessOptions(InstallData& data,
                      const std::map<std::string, std::string>& overrides) override;

 private:
  bool ApplyAnswer(InstallData& data, const pugi::xml_node& panel_root, std::string* err);

  InstallerContext& context_;
  LinePrinter error_line_;
  InstallationRights rights_;
  const InstallCheckerState* state_ = nullptr;
};

}  // namespace tarvenix

#endif  // PANELS_QX_TARGET_PANEL_AUTOMATION_H_
