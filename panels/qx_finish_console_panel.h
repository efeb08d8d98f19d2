#ifndef PANELS_QX_FINISH_CONSOLE_PANEL_H_
#define PANELS_QX_FINISH_CONSOLE_PANEL_H_

#include <map>
#include <optional>
#include <string>

#include "archive/panel_record.h"
#include "framework/install/installer_context.h"
#include "panels/dialogue_console_panel.h"
#include "runtime/install_checker_state.h"
#include "runtime/product_profile.h"

namespace tarvenix {

// The finish page's registrations for the uninstaller, shared by its forms:
// the uninstaller's desktop entry under `base` (uninstaller_desktop_entry.h;
// nothing when `base` is unknown) and the product's menu entry
// (product_menu_entry.h), both of the product of `profile`. A failure is
// written to the error stream and the rest still happens.
void WriteFinishUninstallEntries(InstallData& data, const std::optional<std::string>& base,
                                 const ProductProfile& profile = kTarvenixProfile);

// The finish page on the console, after the last unpacking:
//  1. With a prompt service: "Generate an automatic installation script"
//     (yes/no, no by default). On yes, "Select the installation script (path
//     must be absolute)[<default>]" with <INSTALL_PATH or USER_HOME>/
//     auto-install.xml as default. An absolute path gets the record of the
//     pages passed, this page included, or "failed to save the installation
//     into file [<path>]". A relative one gets "path of the installation
//     script must be absolute" and "Press 1 to redisplay, 2 to quit": 1 runs
//     the whole page again and then finishes this run too; 2 or the end of
//     input give up the answer file only, so that the installation still
//     gets its uninstaller.
//  2. Success: "Installation was successful", "application installed on
//     <INSTALL_PATH>", and the product's analytics setting as
//     AnalyticsCheckboxEnabled says (analytics_consent.h; only for a product
//     whose profile writes it). Failure: "Install Failed!!!".
//  3. The uninstall entries (WriteFinishUninstallEntries) under the main
//     executable's directory that the installation listener saw.
//  4. On Windows, Tarvenix_PATH through setx (windows_environment.h): the
//     installation directory, then the main executable's directory when it
//     is known. The shell start-up files of other systems stay untouched.
// It always goes on. From a properties file it only registers the product's
// menu entry, which the installation made there too (product_menu_entry.h):
// no line, no preference, no uninstaller entry.
class QXFinishConsolePanel : public DialogueConsolePanel {
 public:
  // `context` and `state` (may be null: the main executable's directory is
  // then unknown) must outlive the page.
  QXFinishConsolePanel(InstallerContext& context, const PanelRecord& panel,
                       const InstallCheckerState* state,
                       const ProductProfile& profile = kTarvenixProfile)
      : context_(context), panel_(panel), state_(state), profile_(profile) {}

  bool Run(InstallData& data, Console& console) override;
  bool RunWithProperties(InstallData& data,
                         const std::map<std::string, std::string>& properties) override;

 private:
  // Steps 2 and 3.
  void CloseInstallation(InstallData& data, Console& console);
  void OfferAnswerFile(InstallData& data, Console& console);
  void SaveAnswerFile(InstallData& data, const std::string& path, Console& console);

  InstallerContext& context_;
  PanelRecord panel_;
  const InstallCheckerState* state_;
  const ProductProfile& profile_;
};

}  // namespace tarvenix

#endif  // PANELS_QX_FINISH_CONSOLE_PANEL_H_
