#ifndef PANELS_TARGET_PATH_PAGE_H_
#define PANELS_TARGET_PATH_PAGE_H_

// The decisions of the installation-path page in the wizard, apart from its
// widgets: which directory the field offers, and what Next does with the
// field's text, one dialog at a time.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/console/prompt.h"
#include "framework/install/installer_context.h"
#include "panels/installation_rights.h"
#include "panels/target_path_checks.h"
#include "runtime/install_checker_state.h"

namespace tarvenix {

class TargetPathPage {
 public:
  using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
  using ShowPath = std::function<void(const std::string& path)>;

  // `context` and `state` (may be null: not a per-user installation) must
  // outlive the page. `writable` as for TargetPathChecks; `env` looks up
  // environment variables (empty: the process environment). `profile` names
  // the product and decides whether per-user installations exist. On Windows
  // with a registry the page points it at the uninstall entry's hive and
  // registers the rewrite of its uninstall command at installer exit
  // (uninstall_registry_entry.h).
  TargetPathPage(
      InstallerContext& context, const InstallCheckerState* state,
      TargetPathChecks::WritableTest writable = {}, EnvLookup env = {},
      std::vector<std::string> open_files_tools = InstallationRights::DefaultOpenFilesTools(),
      const ProductProfile& profile = kTarvenixProfile);

  // What the field shows each time the page is shown: the current path
  // (TargetPathChecks::CurrentPath) without "/Contents/Resources" (and on
  // macOS without "Halvoria/"), unless it lies inside the home directory (a
  // plain substring test), cannot be written, or the installation is for
  // this user only: then the home directory's "Tarvenix" (on Windows
  // %LOCALAPPDATA%\Programs\Tarvenix; the product's name in place of
  // "Tarvenix"). So a user coming back to the page after choosing a directory
  // inside the home directory is offered the home directory's "Tarvenix"
  // again. A product without per-user installations has neither the
  // per-user rule nor %LOCALAPPDATA%: the home directory on every system.
  std::string FieldPath() const;

  // Next: on macOS first ".app" appended to `text` unless it ends so (shown
  // through `show` and set as INSTALL_PATH at once); then the field's text
  // made absolute (TargetPathChecks::Normalize,
  // relative paths from the user's start directory), then, stopping at the
  // first that refuses:
  //   an existing file            error "PathInputPanel.isfile"
  //   (the absolute path is now shown through `show`)
  //   cannot be written           error "TargetPanel.notwritable"
  //   a directory with entries    "TargetPanel.warn", Yes/No, Yes preselected
  //   nothing there yet           "TargetPanel.createdir" + the path, OK/Cancel
  //   bad directory syntax        error "TargetPanel.syntax.error"
  // INSTALL_PATH is then set to the absolute path and InstallationRights
  // decides, its reports as error dialogs with their titles; an accepted
  // directory has had its earlier installation removed and, on Windows, the
  // uninstall entry's name chosen (UpdateRegistryUninstall). Every dialog goes
  // through `prompt`. When the probe copy cannot be made, exit status 1 is
  // requested from the context and the result is false: the wizard must end.
  bool Validate(const std::string& text, Prompt& prompt, const ShowPath& show);

  // Leaving the page (forwards after Validate, or backwards without it):
  // INSTALL_PATH becomes the field's text.
  void Save(const std::string& text);

 private:
  InstallerContext& context_;
  const InstallCheckerState* state_;
  TargetPathChecks::WritableTest writable_;
  EnvLookup env_;
  const ProductProfile& profile_;
  InstallationRights rights_;
};

}  // namespace tarvenix

#endif  // PANELS_TARGET_PATH_PAGE_H_
