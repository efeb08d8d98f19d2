#ifndef PANELS_QX_TARGET_CONSOLE_PANEL_H_
#define PANELS_QX_TARGET_CONSOLE_PANEL_H_

#include <functional>
#include <map>
#include <string>

#include "common/file_util.h"
#include "framework/install/installer_context.h"
#include "framework/install/panel_forms.h"
#include "panels/installation_rights.h"
#include "panels/target_path_checks.h"
#include "runtime/admin_checker.h"
#include "runtime/install_checker_state.h"

namespace tarvenix {

// The console form of the installation-path page, for the product of its
// profile (the default offered, the earlier-installation check).
//
// Interactive: offers TargetPathChecks::ConsoleDefault() with "Select target
// path [DEFAULT] " through the location prompt, replaces variables in the
// answer and makes it absolute, then checks in this order, printing the
// matching text and asking again on each failure: an incompatible
// installation, a path that cannot be written, an existing file, a non-empty
// directory (the overwrite question "<TargetPanel.warn> [N]": y/Y goes on
// without the syntax check, n/N or an empty answer asks for the path again,
// anything else repeats the question), the directory syntax. Last comes
// InstallationRights::Check; when it accepts, INSTALL_PATH is set to the
// absolute path and the page succeeds. The end of the input ends the page
// unsuccessfully; so does a failed probe copy, with exit status 1 requested.
//
// From a properties file: the key INSTALL_PATH (missing or blank: "Missing
// mandatory target path!"), its variables replaced and normalised as a typed
// answer is, must hold no incompatible installation and pass
// InstallationRights::Check; reports go to the error stream; INSTALL_PATH is
// then set to that normalised path.
//
// On Windows the default is the home directory's "Tarvenix" also for a user
// who is no administrator (AdminChecker). On macOS the default is offered
// as an application bundle (".app", without "Halvoria/"), an answer without
// ".app" gets it, and the path checked and installed into is the bundle's
// "Contents/Resources" directory; so is the properties file's INSTALL_PATH.
class QXTargetConsolePanel : public ConsolePanel {
 public:
  using LinePrinter = std::function<void(const std::string&)>;

  // `context` must outlive the page. `error_line` prints a line on the error
  // stream; `writable` as for TargetPathChecks.
  explicit QXTargetConsolePanel(
      InstallerContext& context, LinePrinter error_line = PrintErrorLine,
      TargetPathChecks::WritableTest writable = {},
      std::vector<std::string> open_files_tools = InstallationRights::DefaultOpenFilesTools(),
      const ProductProfile& profile = kTarvenixProfile);

  // The installation kind (per-user or machine-wide) that decides the
  // registry hive of the uninstall entry on Windows; none: machine-wide.
  // `state` must outlive the page.
  void AttachInstallState(const InstallCheckerState* state) { state_ = state; }
  // How the administrator test of Windows looks up environment variables
  // (empty: the process environment).
  void SetEnvironment(AdminChecker::EnvLookup env) { env_ = std::move(env); }

  bool Run(InstallData& data, Console& console) override;
  bool RunWithProperties(InstallData& data,
                         const std::map<std::string, std::string>& properties) override;
  // Adds INSTALL_PATH with an empty value.
  bool GenerateOptions(InstallData& data, OptionsTemplate* tmpl) override;
  // Writes the `installpath` child (WriteInstallPathRecord).
  void CreateInstallationRecord(InstallData& data, pugi::xml_node& panel_root) override;

 private:
  enum class Overwrite { kYes, kNo, kEndOfInput };
  Overwrite AskOverwrite(const InstallData& data, Console& console);
  // The first generic check that `path` fails, as the text to print; empty
  // when all pass. *ask_overwrite is set instead for a non-empty directory.
  std::string FirstFailedCheck(const InstallData& data, const TargetPathChecks& checks,
                               const std::string& path, bool* ask_overwrite);

  InstallerContext& context_;
  bool ForCurrentUser() const { return state_ != nullptr && state_->install_for_current_user(); }

  // The default of the path prompt and of the options template.
  std::string Offered(const InstallData& data, const TargetPathChecks& checks) const;

  LinePrinter error_line_;
  TargetPathChecks::WritableTest writable_;
  const ProductProfile& profile_;
  InstallationRights rights_;
  const InstallCheckerState* state_ = nullptr;
  AdminChecker::EnvLookup env_;
};

}  // namespace tarvenix

#endif  // PANELS_QX_TARGET_CONSOLE_PANEL_H_
