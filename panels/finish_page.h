#ifndef PANELS_FINISH_PAGE_H_
#define PANELS_FINISH_PAGE_H_

// The decisions of the finish page in the wizard, apart from its widgets:
// what it shows, the installation's closing work it does when shown, and
// saving the answer file.

#include <functional>
#include <optional>
#include <string>

#include "archive/panel_record.h"
#include "framework/console/prompt.h"
#include "framework/install/installer_context.h"
#include "runtime/install_checker_state.h"
#include "runtime/product_profile.h"

namespace tarvenix {

// The log lines of a "-logfile" and of the installation report.
inline constexpr char kEnvironmentSetText[] = "Environment Variable  set in ";
inline constexpr char kEnvironmentFailedText[] = "Failed to set environmnt variable";

class FinishPage {
 public:
  // Asks where to save the installation report; nullopt when the user
  // declines.
  using ChooseFile = std::function<std::optional<std::string>()>;

  // `context` and `state` (may be null: the main executable's directory is
  // then unknown) must outlive the page.
  FinishPage(InstallerContext& context, const PanelRecord& panel, const InstallCheckerState* state,
             const ProductProfile& profile = kTarvenixProfile)
      : context_(context), panel_(panel), state_(state), profile_(profile) {}

  bool succeeded() const { return context_.data->install_success; }
  // Where the uninstaller was put: INSTALL_PATH + "/Uninstaller".
  std::string UninstallerDirectory() const;

  // The closing work, done once when the page is shown (1 and 4 only for a
  // product whose profile asks for them):
  //  1. after a success, Tarvenix_PATH exported in the shell start-up file
  //     (profile_export.h; logged "Environment Variable  set in Linux", a
  //     failure on the error stream and as the warning "Failed to set
  //     environmnt variable"); on Windows set through setx instead
  //     (windows_environment.h), for every user unless the installation is
  //     for this user only;
  //  2. when the run logged warnings or errors (Logger::ProblemCount), the
  //     question "log.informUserTitle" / "log.informUser" through `prompt`;
  //     on yes the lines go to the file `choose` names, a failure told in an
  //     error dialog;
  //  3. the uninstall entries under the main executable's directory
  //     (WriteFinishUninstallEntries), whatever the result;
  //  4. usage statistics enabled for this version (isEnableTARVENIX<APP_VER>
  //     = "ENABLED"), whatever was seen on the consent page.
  void CloseInstallation(Prompt& prompt, const ChooseFile& choose);

  // The answer-file button. The directory its save dialog starts in.
  std::string AnswerFileDirectory() const;
  // Writes the record of the pages passed, this one's element last, to
  // `path`; a file inside the installation directory is registered for
  // removal at uninstallation. False with *err naming the file.
  bool SaveAnswerFile(const std::string& path, std::string* err);

  // The factor by which the uninstaller label's font shrinks so that a text
  // `text_width` wide fits `frame_width` - 180; 1 when it fits.
  static double FittedFontScale(double text_width, int frame_width);

 private:
  void ExportInstallDirectory();
  void OfferProblemReport(Prompt& prompt, const ChooseFile& choose);

  InstallerContext& context_;
  PanelRecord panel_;
  const InstallCheckerState* state_;
  const ProductProfile& profile_;
};

}  // namespace tarvenix

#endif  // PANELS_FINISH_PAGE_H_
