/*
 * Gets the installation directory from a console user or a properties file, checks it and stores
 * it as INSTALL_PATH. Both ways first turn the input into one absolute path and use that same
 * string for the checks, the variable and the registry entry. INSTALL_PATH changes only after
 * rights_.Check accepts, so a refused path leaves it as it was. Run asks again after most
 * failures, whereas RunWithProperties gives up at the first one.
 */
#include "panels/qx_target_console_panel.h"

#include <sys/stat.h>

#include <pugixml.hpp>

#include "framework/console/console.h"
#include "panels/uninstall_registry_entry.h"
#include "runtime/admin_checker.h"

namespace tarvenix {
namespace {

constexpr char kMissingPathText[] = "Missing mandatory target path!";
constexpr char kBundleSuffix[] = ".app";
constexpr std::string_view kBundleResources = "/Contents/Resources";

void EraseAll(std::string* text, std::string_view what) {
  // The search goes on from the cut, so a match that begins before it stays: erasing "ab" from
  // "aabb" leaves "ab". An empty `what` would loop forever.
  for (size_t at = text->find(what); at != std::string::npos; at = text->find(what, at)) {
    text->erase(at, what.size());
  }
}

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

}  // namespace

// APP_NAME is read here, so it must be set before the page is built; an unset one gives an empty
// name. The profile is kept by reference and must outlive the page.
QXTargetConsolePanel::QXTargetConsolePanel(InstallerContext& context, LinePrinter error_line,
                                           TargetPathChecks::WritableTest writable,
                                           std::vector<std::string> open_files_tools,
                                           const ProductProfile& profile)
    : context_(context),
      error_line_(std::move(error_line)),
      writable_(std::move(writable)),
      profile_(profile),
      rights_(context.data->properties, *context.runner, *context.logger, *context.exit,
              context.data->variables.Get("APP_NAME").value_or(""), std::move(open_files_tools),
              profile) {}

QXTargetConsolePanel::Overwrite QXTargetConsolePanel::AskOverwrite(const InstallData& data,
                                                                   Console& console) {
  const std::string question = data.messages.Get("TargetPanel.warn") + " [N]";
  for (;;) {
    std::optional<std::string> answer = console.ReadLine(question);
    if (!answer) return Overwrite::kEndOfInput;
    // The comparison is exact, so even "yes" repeats the question. Enter counts as no and thus
    // never leads on to the rights check.
    if (*answer == "Y" || *answer == "y") return Overwrite::kYes;
    if (answer->empty() || *answer == "N" || *answer == "n") return Overwrite::kNo;
  }
}

std::string QXTargetConsolePanel::FirstFailedCheck(const InstallData& data,
                                                   const TargetPathChecks& checks,
                                                   const std::string& path, bool* ask_overwrite) {
  *ask_overwrite = false;
  // This comes first so that an incompatible directory gets its own text and never the overwrite
  // question, even when it is also unwritable or non-empty.
  if (TargetPathChecks::HoldsIncompatibleInstallation(path)) {
    return data.messages.Get("TargetPanel.incompatibleInstallation");
  }
  if (!checks.IsWritable(path)) return data.messages.Get("UserPathPanel.notwritable");
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    return data.messages.Get("PathInputPanel.isfile");
  }
  // The empty text returned here is not a pass by itself: the flag tells Run to ask before going
  // on. stat follows links, so a link to a directory counts as one.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
      TargetPathChecks::IsNonEmptyDirectory(path)) {
    *ask_overwrite = true;
    return "";
  }
  if (!checks.IsValidDirectoryPath(path)) return data.messages.Get("TargetPanel.syntax.error");
  return "";
}

std::string QXTargetConsolePanel::Offered(const InstallData& data,
                                          const TargetPathChecks& checks) const {
  // AdminChecker is consulted only on Windows; elsewhere the flag is simply true.
  const bool administrator =
      !data.properties.IsWindows() || AdminChecker(data.properties, env_).IsAdmin();
  std::string offered = checks.ConsoleDefault(administrator);
  if (data.properties.IsMac()) {
    // The bundle is offered, not its resources directory that INSTALL_PATH
    // names once chosen.
    EraseAll(&offered, kBundleResources);
    // A default of "/Applications/Demo.app/Contents/Resources" has become "/Applications/Demo.app"
    // by now and stays so, while "/Applications/Demo" gets the suffix.
    if (!offered.ends_with(kBundleSuffix)) offered += kBundleSuffix;
    EraseAll(&offered, "Halvoria/");
  }
  return offered;
}

bool QXTargetConsolePanel::Run(InstallData& data, Console& console) {
  TargetPathChecks checks(data, writable_, profile_);
  const std::string home = data.properties.user_home();
  ReportChannel report =
      LineReportChannel([&console](const std::string& line) { console.Println(line); });
  for (;;) {
    const std::string offered = Offered(data, checks);
    std::optional<std::string> answer =
        console.ReadLocation("Select target path [" + offered + "] ", offered, home);
    if (!answer) return false;
    // Variables are replaced before the suffix tests, so a suffix that comes from a variable's
    // value is seen and not added twice.
    std::string typed = data.variables.Replace(*answer);
    if (data.properties.IsMac()) {
      // "/Applications/Demo" becomes "/Applications/Demo.app/Contents/Resources"; an answer that
      // already ends that way is left alone.
      if (typed.find(kBundleSuffix) == std::string::npos) typed += kBundleSuffix;
      if (!typed.ends_with(kBundleResources)) typed += kBundleResources;
    }
    const std::string path = checks.Normalize(typed);

    bool ask_overwrite = false;
    std::string failure = FirstFailedCheck(data, checks, path, &ask_overwrite);
    if (!failure.empty()) {
      console.Println(failure);
      continue;
    }
    // A yes is only consent to go on. rights_.Check below still decides and can refuse the
    // directory.
    if (ask_overwrite) {
      Overwrite overwrite = AskOverwrite(data, console);
      if (overwrite == Overwrite::kEndOfInput) return false;
      if (overwrite == Overwrite::kNo) continue;
    }
    // The absolute path is what gets checked and emptied: the same directory
    // that INSTALL_PATH then names, whatever the working directory or a
    // leading "~" would have made of the typed text.
    if (rights_.Check(path, report)) {
      data.variables.Set(kInstallPathVariable, path);
      UpdateRegistryUninstall(path, data, context_.registry, ForCurrentUser());
      return true;
    }
    // A plain refusal asks for another path, but once an exit status has been requested the page
    // ends.
    if (context_.exit->status()) return false;
  }
}

bool QXTargetConsolePanel::RunWithProperties(InstallData& data,
                                             const std::map<std::string, std::string>& properties) {
  auto it = properties.find(kInstallPathVariable);
  // A blank value is refused before normalisation, which would otherwise treat it as if a path had
  // been given.
  if (it == properties.end() || IsBlank(it->second)) {
    error_line_(kMissingPathText);
    return false;
  }
  // Checked after substitution and normalisation: the directory checked and
  // emptied must be the one the installation then goes to and records.
  std::string path =
      TargetPathChecks(data, writable_, profile_).Normalize(data.variables.Replace(it->second));
  // The options template offers the bundle itself on macOS, so a value such as
  // "/Applications/Demo.app" gets its resources directory here.
  if (data.properties.IsMac() && !path.ends_with(kBundleResources)) path += kBundleResources;
  if (TargetPathChecks::HoldsIncompatibleInstallation(path)) {
    error_line_(data.messages.Get("TargetPanel.incompatibleInstallation"));
    return false;
  }
  // Nobody can answer an overwrite question in this mode, so this check alone decides about a
  // directory that already has entries.
  if (!rights_.Check(path, LineReportChannel(error_line_))) return false;
  data.variables.Set(kInstallPathVariable, path);
  UpdateRegistryUninstall(path, data, context_.registry, ForCurrentUser());
  return true;
}

bool QXTargetConsolePanel::GenerateOptions(InstallData& data, OptionsTemplate* tmpl) {
  // The path the interactive page would offer, so that the template installs
  // where a user pressing Enter would.
  (*tmpl)[kInstallPathVariable] = {Offered(data, TargetPathChecks(data, writable_, profile_)),
                                   "the directory to install into"};
  return true;
}

void QXTargetConsolePanel::CreateInstallationRecord(InstallData& data, pugi::xml_node& panel_root) {
  WriteInstallPathRecord(data, panel_root);
}

}  // namespace tarvenix
