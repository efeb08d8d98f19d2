/*
 * Ends a console installation in a fixed order: first the optional answer file, then a check
 * whether the run was stopped meanwhile, and last the closing work, which reports the outcome,
 * stores the analytics setting, adds the uninstall entries and sets the Windows variable. Failures
 * in these steps are printed or logged and do not change the page's result; only a stop request
 * makes it false.
 */
#include "panels/qx_finish_console_panel.h"

#include "common/file_util.h"
#include "framework/console/console.h"
#include "framework/console/console_questions.h"
#include "framework/files/answer_file.h"
#include "framework/files/java_preferences.h"
#include "framework/install/installation_end.h"
#include "panels/analytics_consent.h"
#include "panels/finish_answer_file.h"
#include "panels/product_menu_entry.h"
#include "panels/uninstaller_desktop_entry.h"
#include "panels/windows_environment.h"

namespace tarvenix {

void WriteFinishUninstallEntries(InstallData& data, const std::optional<std::string>& base,
                                 const ProductProfile& profile) {
  std::string err;
  if (!WriteUninstallerDesktopEntry(data.properties, base, data.uninstall, &err, profile)) {
    PrintErrorLine(err);
  }
  // The result is not needed: false just means that there is no entry to remove later.
  RegisterProductMenuEntry(data.properties, data.uninstall, profile);
}

void QXFinishConsolePanel::SaveAnswerFile(InstallData& /*data*/, const std::string& path,
                                          Console& console) {
  std::string err;
  // The detailed reason goes to the error stream and the plain message to the console. Nothing is
  // returned, so the caller carries on as after a success.
  if (!SaveFinishAnswerFile(context_, panel_, path, &err)) {
    PrintErrorLine(err);
    console.Println("failed to save the installation into file [" + path + "]");
  }
}

// Each way out of here, whether no prompt, a "no", the end of input or a failed save, only gives
// up the answer file; Run goes on to its stop check and the closing work.
void QXFinishConsolePanel::OfferAnswerFile(InstallData& data, Console& console) {
  if (context_.prompt == nullptr) return;
  const std::string question = data.messages.Get("FinishPanel.auto");
  const Prompt::Answer answer = context_.prompt->Confirm(
      Prompt::Type::kQuestion, question, question, Prompt::Options::kYesNo, Prompt::Answer::kNo);
  if (answer != Prompt::Answer::kYes) return;

  // USER_HOME steps in only when INSTALL_PATH is not set at all. With INSTALL_PATH "/opt/app" or
  // "/opt/app/" the default becomes "/opt/app/auto-install.xml". With neither variable it is the
  // bare file name, which counts as relative below.
  std::string dir =
      data.variables.Get("INSTALL_PATH").value_or(data.variables.Get("USER_HOME").value_or(""));
  if (!dir.empty() && !dir.ends_with('/')) dir += '/';
  const std::string default_path = dir + kDefaultAnswerFileName;
  std::optional<std::string> path = console.ReadLocation(
      "Select the installation script (path must be absolute)[" + default_path + "]", default_path,
      data.properties.user_home());
  if (!path) return;
  if (path->starts_with('/')) {
    SaveAnswerFile(data, *path, console);
    return;
  }
  console.Println("path of the installation script must be absolute");
  // An empty choice, from the end of input, compares unequal to 1 and so acts like 2. The result
  // of the repeated Run can be ignored because the outer Run checks for a stop request itself once
  // this method returns.
  std::optional<int> choice =
      AskNumberedChoice(console, data.messages.Get("ConsoleInstaller.redisplayQuit"), 1, 2);
  // The whole page again; its closing work then runs once more here, which
  // repeats messages but changes nothing.
  if (choice == 1) Run(data, console);
}

bool QXFinishConsolePanel::Run(InstallData& data, Console& console) {
  OfferAnswerFile(data, console);
  // Stopped while the question waited: the installation is about to be taken
  // back, so it must not be reported as a success.
  if (StopRequested(context_)) return false;
  CloseInstallation(data, console);
  return true;
}

bool QXFinishConsolePanel::RunWithProperties(
    InstallData& data, const std::map<std::string, std::string>& /*properties*/) {
  RegisterProductMenuEntry(data.properties, data.uninstall, profile_);
  return true;
}

// Also runs after a failed installation: only the messages and the analytics setting depend on
// success, while the uninstall entries and the Windows variable are handled either way.
void QXFinishConsolePanel::CloseInstallation(InstallData& data, Console& console) {
  if (data.install_success) {
    console.Println("Installation was successful");
    console.Println("application installed on " + data.variables.Get("INSTALL_PATH").value_or(""));
    // Stays empty when the profile writes no such preference or the variable yields no setting;
    // the user's preferences are then not touched, which differs from storing false.
    std::optional<bool> enabled;
    if (profile_.writes_analytics_preference) {
      enabled = ProductAnalyticsSetting(data.variables.Get(kAnalyticsVariable));
    }
    if (enabled) {
      JavaUserPreferences preferences =
          JavaUserPreferences::FromProperties(data.properties, WritingFileSystem(context_));
      std::string err;
      if (!StoreProductAnalyticsSetting(preferences, data.variables.Get("APP_VER").value_or(""),
                                        *enabled, &err)) {
        context_.logger->Warning("Cannot record the analytics setting: " + err);
      }
    }
  } else {
    console.Println("Install Failed!!!");
  }
  // Without a state, or before the state knows a path, this is empty: no uninstaller desktop entry
  // is written then, and on Windows only the first of the two calls below is made.
  const std::optional<std::string> executable_dir =
      state_ != nullptr ? state_->install_path() : std::optional<std::string>();
  WriteFinishUninstallEntries(data, executable_dir, profile_);
  // The context must carry a runner on this path, as it is dereferenced here. The results of the
  // calls are dropped, so a failing setx does not turn a finished installation into a failed one.
  if (data.properties.IsWindows() && profile_.exports_install_path) {
    // The installation directory first, then the main executable's, so that
    // the variable ends naming where the product actually starts from.
    const bool for_current_user = state_ != nullptr && state_->install_for_current_user();
    (void)SetInstallPathWithSetx(*context_.runner, *context_.logger,
                                 data.variables.Get("INSTALL_PATH").value_or(""), for_current_user);
    if (executable_dir) {
      (void)SetInstallPathWithSetx(*context_.runner, *context_.logger, *executable_dir,
                                   for_current_user);
    }
  }
}

}  // namespace tarvenix
