/*
 * Carries out the finish page's closing work and saves the answer file, drawing on the shared
 * context for data, logger and file access. CloseInstallation runs its steps in a fixed order, and
 * failures are logged, printed or shown instead of returned, so one failing step does not stop the
 * next. The export comes before the problem report so that a warning it logs is already counted
 * when the user is asked.
 */
#include "panels/finish_page.h"

#include <vector>

#include "common/atomic_file.h"
#include "common/file_util.h"
#include "framework/base/target_path.h"
#include "framework/files/java_preferences.h"
#include "panels/analytics_consent.h"
#include "panels/finish_answer_file.h"
#include "panels/profile_export.h"
#include "panels/qx_finish_console_panel.h"
#include "panels/windows_environment.h"

namespace tarvenix {
namespace {

// The space the frame keeps beside the uninstaller label.
constexpr int kLabelMargin = 180;

std::string InstallPath(const InstallData& data) {
  return data.variables.Get("INSTALL_PATH").value_or("");
}

}  // namespace

std::string FinishPage::UninstallerDirectory() const {
  return InstallPath(*context_.data) + "/Uninstaller";
}

std::string FinishPage::AnswerFileDirectory() const { return InstallPath(*context_.data); }

double FinishPage::FittedFontScale(double text_width, int frame_width) {
  const double available = frame_width - kLabelMargin;
  // For example, a text 600 wide in a frame of 680 has 500 available and gets 500 / 600, about
  // 0.83. Testing for a width of zero or less keeps the division below from seeing a zero.
  if (text_width <= available || text_width <= 0) return 1.0;
  return available / text_width;
}

void FinishPage::ExportInstallDirectory() {
  const InstallData& data = *context_.data;
  // With no checker state the last argument is false, so the variable is then set for every user.
  // The Windows branch returns before any shell file is considered.
  if (data.properties.IsWindows()) {
    (void)SetInstallPathWithSetx(*context_.runner, *context_.logger, InstallPath(data),
                                 state_ != nullptr && state_->install_for_current_user());
    return;
  }
  const std::optional<std::string> file = ShellStartupFile(data.properties);
  // Without a start-up file to edit, the step ends with neither an error nor a log line.
  if (!file) return;
  std::string err;
  if (!ExportInstallPath(*file, InstallPath(data), &err)) {
    PrintErrorLine(err);
    context_.logger->Warning(kEnvironmentFailedText);
    return;
  }
  context_.logger->Info(std::string(kEnvironmentSetText) +
                        (data.properties.IsMac() ? "Macos" : "Linux"));
}

void FinishPage::OfferProblemReport(Prompt& prompt, const ChooseFile& choose) {
  const size_t problems = context_.logger->ProblemCount();
  if (problems == 0) return;
  const MessageTable& messages = context_.data->messages;
  if (prompt.Confirm(Prompt::Type::kQuestion, messages.Get("log.informUserTitle"),
                     messages.Get("log.informUser"), Prompt::Options::kYesNo,
                     Prompt::Answer::kNo) != Prompt::Answer::kYes) {
    return;
  }
  const std::optional<std::string> path = choose();
  if (!path) return;
  const std::vector<std::string> lines = context_.logger->ProblemLines();
  std::string report;
  for (const std::string& line : lines) report += line + "\n";
  // The logger can count more problems than it returns lines for: with 250 counted and 200 lines,
  // the report ends in "... and 50 more".
  if (problems > lines.size()) {
    report += "... and " + std::to_string(problems - lines.size()) + " more\n";
  }
  std::string err;
  if (!ReplaceFile(WritingFileSystem(context_), *path, report, &err)) {
    prompt.Message(Prompt::Type::kError, messages.Get("installer.error"), err);
  }
}

void FinishPage::CloseInstallation(Prompt& prompt, const ChooseFile& choose) {
  InstallData& data = *context_.data;
  if (succeeded() && profile_.exports_install_path) ExportInstallDirectory();
  OfferProblemReport(prompt, choose);
  WriteFinishUninstallEntries(
      data, state_ != nullptr ? state_->install_path() : std::optional<std::string>(), profile_);
  // This leaves the whole method, so a step added below would run only for products whose profile
  // writes the preference.
  if (!profile_.writes_analytics_preference) return;
  JavaUserPreferences preferences =
      JavaUserPreferences::FromProperties(data.properties, WritingFileSystem(context_));
  std::string err;
  if (!StoreProductAnalyticsSetting(preferences, data.variables.Get("APP_VER").value_or(""),
                                    /*enabled=*/true, &err)) {
    context_.logger->Warning("Cannot record the analytics setting: " + err);
  }
}

bool FinishPage::SaveAnswerFile(const std::string& path, std::string* err) {
  // Saving comes first, so a file that could not be written is never registered for removal.
  if (!SaveFinishAnswerFile(context_, panel_, path, err)) return false;
  const std::string install_dir = NormalizeInstallDir(InstallPath(*context_.data));
  const std::string saved = NormalizeInstallDir(path);
  // Both paths are normalised so that they compare in the same form. The added slash keeps
  // siblings out: with /opt/app as the installation directory, /opt/app/a.xml is registered but
  // /opt/app2/a.xml is not.
  if (saved.starts_with(install_dir + "/")) context_.data->uninstall.AddFile(saved, true);
  return true;
}

}  // namespace tarvenix
