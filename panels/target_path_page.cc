/*
 * Chooses the text for the path field, judges what was typed there and stores the outcome in
 * INSTALL_PATH. Validate hands the normalised path back through `show`, because Save, called on
 * leaving the page, overwrites INSTALL_PATH with the field's text unchecked. The path rules come
 * from a short-lived TargetPathChecks, while the removal of an earlier installation lies with the
 * one InstallationRights object kept for the page's life. The registry entry is updated last, once
 * a directory has been accepted.
 */
#include "panels/target_path_page.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <string_view>

#include "panels/uninstall_registry_entry.h"

namespace tarvenix {
namespace {

constexpr char kBundleResources[] = "/Contents/Resources";
constexpr char kBundleSuffix[] = ".app";

// `what` must not be empty, or the loop would find it at the same place for ever. The search goes
// on from the cut, so a match formed across it stays: erasing "ab" from "aabb" leaves "ab".
void EraseAll(std::string* text, std::string_view what) {
  for (size_t at = text->find(what); at != std::string::npos; at = text->find(what, at)) {
    text->erase(at, what.size());
  }
}

// A variable set to nothing gives an empty string, an unset one nullopt.
std::optional<std::string> ProcessEnv(const std::string& name) {
  const char* value = ::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

// APP_NAME is read here once for the rights check, so it must be set before the page is built; the
// pointers to data, runner, logger and exit are dereferenced and must not be null.
TargetPathPage::TargetPathPage(InstallerContext& context, const InstallCheckerState* state,
                               TargetPathChecks::WritableTest writable, EnvLookup env,
                               std::vector<std::string> open_files_tools,
                               const ProductProfile& profile)
    : context_(context),
      state_(state),
      writable_(std::move(writable)),
      env_(env ? std::move(env) : EnvLookup(ProcessEnv)),
      profile_(profile),
      rights_(context.data->properties, *context.runner, *context.logger, *context.exit,
              context.data->variables.Get("APP_NAME").value_or(""), std::move(open_files_tools),
              profile) {
  RegisterUninstallEntryCleanup(context, state);
}

std::string TargetPathPage::FieldPath() const {
  const InstallData& data = *context_.data;
  const SystemProperties& properties = data.properties;
  const TargetPathChecks checks(data, writable_, profile_);
  std::string path = checks.CurrentPath();
  if (properties.IsMac()) EraseAll(&path, "Halvoria/");
  EraseAll(&path, kBundleResources);

  const std::string home = properties.user_home();
  // Without a known home directory nothing lies inside it.
  const bool inside_home = !home.empty() && path.find(home) != std::string::npos;
  const bool for_current_user =
      profile_.per_user_installation && state_ != nullptr && state_->install_for_current_user();
  if (!inside_home && checks.IsWritable(path) && !for_current_user) return path;

  const std::string separator = properties.file_separator();
  if (properties.IsWindows() && profile_.per_user_installation) {
    return env_("LOCALAPPDATA").value_or("") + separator + "Programs" + separator + profile_.name;
  }
  return home + separator + profile_.name;
}

bool TargetPathPage::Validate(const std::string& typed, Prompt& prompt, const ShowPath& show) {
  InstallData& data = *context_.data;
  std::string text = typed;
  // On macOS the product is an application bundle: whatever is typed names
  // one.
  if (data.properties.IsMac() && !text.ends_with(kBundleSuffix)) {
    text += kBundleSuffix;
    show(text);
    data.variables.Set(kInstallPathVariable, text);
  }
  const MessageTable& messages = data.messages;
  const TargetPathChecks checks(data, writable_, profile_);
  // Every check looks at the directory that will be used: the typed text
  // taken from where the user started the installer, "~" expanded, "." and
  // ".." resolved.
  const std::string path = checks.Normalize(text);
  const std::string error_title = messages.Get("installer.error");

  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISREG(st.st_mode)) {
    prompt.Message(Prompt::Type::kError, error_title, messages.Get("PathInputPanel.isfile"));
    return false;
  }
  // Comes after the file test, so that a path naming a regular file is refused without its
  // absolute form being shown.
  show(path);
  if (!checks.IsWritable(path)) {
    prompt.Message(Prompt::Type::kError, error_title, messages.Get("TargetPanel.notwritable"));
    return false;
  }
  // An empty directory passes without a question. Where a question is asked, an answer other than
  // Yes or OK refuses the path.
  if (exists) {
    if (S_ISDIR(st.st_mode) && TargetPathChecks::IsNonEmptyDirectory(path) &&
        prompt.Confirm(Prompt::Type::kWarning, messages.Get("installer.warning"),
                       messages.Get("TargetPanel.warn"), Prompt::Options::kYesNo,
                       Prompt::Answer::kYes) != Prompt::Answer::kYes) {
      return false;
    }
  } else if (prompt.Confirm(Prompt::Type::kInformation, messages.Get("installer.Message"),
                            messages.Get("TargetPanel.createdir") + "\n" + path,
                            Prompt::Options::kOkCancel,
                            Prompt::Answer::kOk) != Prompt::Answer::kOk) {
    return false;
  }
  if (!checks.IsValidDirectoryPath(path)) {
    prompt.Message(Prompt::Type::kError, error_title, messages.Get("TargetPanel.syntax.error"));
    return false;
  }
  // Set before the rights check, so a directory refused there still stays in INSTALL_PATH.
  data.variables.Set(kInstallPathVariable, path);
  if (!rights_.Check(path, [&prompt](const std::string& title, const std::string& report) {
        prompt.Message(Prompt::Type::kError, title, report);
      })) {
    return false;
  }
  UpdateRegistryUninstall(path, data, context_.registry,
                          state_ != nullptr && state_->install_for_current_user());
  return true;
}

void TargetPathPage::Save(const std::string& text) {
  std::string path = text;
  // The suffix test keeps a second Save of an already extended path from nesting the resource
  // directory twice.
  if (context_.data->properties.IsMac() && !path.ends_with(kBundleResources)) {
    path += kBundleResources;
  }
  context_.data->variables.Set(kInstallPathVariable, path);
}

}  // namespace tarvenix
