/*
 * Checks, before an uninstallation deletes anything, that it may go ahead, and afterwards clears
 * away what the plain file deletion leaves behind. The steps hand results on through shared state:
 * Initialise picks the registry root that the later registry calls work under, BeforeDelete stores
 * the uninstall name that DeleteRegistryKeys reads back, and Run keeps the window that
 * AskAboutConfiguration marks busy. In AfterDelete the list walk has to come before the directory
 * removals, because it supplies the last path and shortens the list they search.
 */
#include "runtime/uninstall_checker.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>

#include "common/scoped_fd.h"
#include "common/tree_removal.h"
#include "framework/uninstall/installation_sweep.h"
#include "runtime/admin_checker.h"
#include "runtime/install_checker.h"
#include "runtime/ui_style_choice.h"

namespace tarvenix {
namespace {

constexpr std::string_view kBundleCut = "Contents/Resources";
constexpr std::string_view kBundleSuffix = ".app/";
constexpr char kPerUserMarker[] = "\\Uninstaller\\uninstall.bat";
// Ends in a separator so that a key name can be appended directly; FindUninstallName strips it
// again to list the subkeys.
constexpr char kUninstallList[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kUninstallString[] = "UninstallString";
constexpr char kLayersKey[] =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
// Subkeys stand before their parents, so each key has lost its listed children when its turn
// comes. Deletion that refuses a key with subkeys, as RegDeleteKey does on Windows, depends on
// this order.
constexpr const char* kProductKeys[] = {
    "SOFTWARE\\Classes\\.ioc",
    "SOFTWARE\\Classes\\iocFile\\DefaultIcon",
    "SOFTWARE\\Classes\\iocFile\\shell\\open\\command",
    "SOFTWARE\\Classes\\iocFile\\shell\\open",
    "SOFTWARE\\Classes\\iocFile\\shell",
    "SOFTWARE\\Classes\\iocFile",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tarvenix.exe",
};

// Windows paths in the log use either separator.
bool IsSeparator(char c, bool windows) { return c == '/' || (windows && c == '\\'); }

// The counter runs one above the index, so the unsigned loop can end at 0 without wrapping. For
// "a/b" it stops at i = 2 and returns 1; with no separator it returns npos.
size_t LastSeparator(const std::string& path, bool windows) {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1], windows)) return i - 1;
  }
  return std::string::npos;
}

std::string FileName(const std::string& path, bool windows) {
  size_t sep = LastSeparator(path, windows);
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

// Trailing separators go first: "/a/b/" gives "/a", "/a" gives "/" and a bare "a" gives "". The
// parent of "/" is "/" again, so climbing an absolute path with "/" never yields an empty string.
std::string Parent(std::string path, bool windows) {
  while (path.size() > 1 && IsSeparator(path.back(), windows)) path.pop_back();
  size_t sep = LastSeparator(path, windows);
  if (sep == std::string::npos) return "";
  return sep == 0 ? path.substr(0, 1) : path.substr(0, sep);
}

// The components of a path with "." and ".." resolved by text.
std::vector<std::string> Normalized(const std::string& path, bool windows) {
  // Empty components vanish, the one before a leading separator included: "/a/./b/../c" becomes
  // {"a", "c"}. A ".." with nothing before it is dropped.
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&] {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : path) {
    if (IsSeparator(c, windows)) {
      flush();
    } else {
      part += c;
    }
  }
  // The last component has no separator after it, so it is still pending here.
  flush();
  return parts;
}

// Compares whole components, so "/a/bc" is not inside "/a/b". A `dir` without components, such as
// "" or "/", contains nothing. The size test must come before std::equal, which would otherwise
// read past the end of `p`.
bool SameOrInside(const std::string& path, const std::string& dir, bool windows) {
  std::vector<std::string> p = Normalized(path, windows), d = Normalized(dir, windows);
  return !d.empty() && p.size() >= d.size() && std::equal(d.begin(), d.end(), p.begin());
}

bool Same(const std::string& a, const std::string& b, bool windows) {
  return SameOrInside(a, b, windows) && SameOrInside(b, a, windows);
}

// The whole text must match ".*mcu.families.xml", '.' being any character.
bool IsFamiliesFile(const std::string& path) {
  // The tail has 12 characters, plus 4 for "mcu" and the one free character. "mcu/families.xml" is
  // exactly 16 long, so the comparison starts at 0; the size test keeps that subtraction from
  // wrapping.
  constexpr std::string_view kTail = "families.xml";
  return path.size() >= kTail.size() + 4 && path.ends_with(kTail) &&
         path.compare(path.size() - kTail.size() - 4, 3, "mcu") == 0;
}

}  // namespace

UninstallChecker::UninstallChecker(UninstallerContext& context)
    : UninstallChecker(context, Options()) {}

UninstallChecker::UninstallChecker(UninstallerContext& context, Options options,
                                   const ProductProfile& profile)
    : context_(context), options_(std::move(options)), profile_(profile) {}

// The first match in list order wins. The result points into `files` and is valid only while that
// vector is unchanged, so each caller searches anew; null means no match.
const std::string* UninstallChecker::FindProbe(const std::vector<std::string>& files,
                                               bool windows) const {
  const std::string_view text = profile_.probe_file_text;
  for (const std::string& path : files) {
    const std::string name = FileName(path, windows);
    if (profile_.probe_anywhere_in_name ? name.find(text) != std::string::npos
                                        : name.starts_with(text)) {
      return &path;
    }
  }
  return nullptr;
}

// The result is false in every case, so a caller can refuse and leave with one `return End(...)`.
// `err` must not be null.
bool UninstallChecker::End(const std::string& message, std::string* err) {
  context_.prompt->Message(Prompt::Type::kError, kUninstallationErrorTitle, message);
  context_.exit->Request(kExitFailed);
  *err = message;
  return false;
}

bool UninstallChecker::Initialise(std::string* err) {
  struct stat st;
  std::string marker = context_.log->install_path + kPerUserMarker;
  install_for_current_user_ = profile_.per_user_installation && ::stat(marker.c_str(), &st) == 0;
  // The root is set before the rights check, so it is already right when the installation is
  // refused. A context without a registry skips this.
  if (context_.registry != nullptr) {
    context_.registry->SetRoot(install_for_current_user_ ? RegistryHandler::Root::kCurrentUser
                                                         : RegistryHandler::Root::kLocalMachine);
  }
  bool admin =
      options_.is_admin ? options_.is_admin() : AdminChecker(*context_.properties).IsAdmin();
  if (!admin && !install_for_current_user_) return End(kUninstallRightsMessage, err);
  ApplyMakerUiStyle(context_.ui_style, *context_.logger);
  return true;
}

bool UninstallChecker::IsFileListener() {
  context_.ui->Post([this] { Run(); });
  return true;
}

// A first miss raises the count to 1 and posts one more attempt; a second raises it to 2 and ends
// the chain. `window_` then stays null, which AskAboutConfiguration allows for.
void UninstallChecker::Run() {
  if (UninstallerWindow* window = context_.ui->FindWindow()) {
    window_ = window;
    window->SetTitle(profile_.uninstaller_window_title);
    window->SetIcon(profile_.uninstaller_icon_resource);
    return;
  }
  // Few tries: the window shows soon after start or not at all.
  if (++failed_retitle_attempts_ < 2) context_.ui->Post([this] { Run(); });
}

bool UninstallChecker::BeforeDelete(std::vector<std::string>& files, ProgressListener* /*progress*/,
                                    std::string* err) {
  const bool windows = context_.properties->IsWindows();
  const std::string* probe = FindProbe(files, windows);
  // Without a probe file there is nothing to test and no path to derive the installation directory
  // from, so the registry's uninstall name is left alone as well.
  if (probe == nullptr) return true;
  switch (ProbeRunningInstance(*probe, *context_.properties, *context_.runner, *context_.logger,
                               options_.open_files_tools)) {
    case ProbeResult::kCopyFailed:
      return End(kUninstallRightsMessage, err);
    case ProbeResult::kRunning:
      return End(profile_.running_while_uninstalling_message, err);
    case ProbeResult::kNotRunning:
      break;
  }
  if (windows && context_.registry != nullptr) FindUninstallName(*probe);
  return true;
}

void UninstallChecker::FindUninstallName(const std::string& probe) {
  RegistryHandler& registry = *context_.registry;
  std::string install_dir = probe;
  // With two levels, "C:\Apps\T\plugins\filemanager.jar" climbs to "C:\Apps\T".
  for (int i = 0; i < profile_.probe_levels_below_installation; ++i) {
    install_dir = Parent(install_dir, true);
  }
  std::string list = kUninstallList;
  list.pop_back();
  std::vector<std::string> names;
  std::string err;
  if (!registry.GetSubkeys(list, &names, &err)) return context_.logger->PassedOver(err);
  for (const std::string& name : names) {
    if (!name.starts_with(profile_.uninstall_key_prefix)) continue;
    std::optional<RegistryValue> value =
        registry.GetValue(kUninstallList + name, kUninstallString, &err);
    // The value is a command line, so the directory is looked for anywhere inside it. The first
    // entry that fits ends the search; if none does, the uninstall name keeps its earlier value.
    if (value && value->text.find(install_dir) != std::string::npos) {
      registry.SetUninstallName(name);
      return;
    }
  }
}

void UninstallChecker::AskAboutConfiguration() {
  std::string home = context_.properties->user_home();
  // With an empty home the path below would start at the file system's root.
  if (home.empty()) return;
  std::string dir = home + context_.properties->file_separator() + profile_.configuration_directory;
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) return;
  Prompt::Answer answer = context_.prompt->Confirm(
      Prompt::Type::kQuestion, profile_.configuration_question_title,
      "Do you want to delete " + dir + "\n" + profile_.configuration_warning,
      Prompt::Options::kYesNo, Prompt::Answer::kNo);
  if (answer != Prompt::Answer::kYes) return;
  if (window_ != nullptr) window_->SetBusy(true);
  DeleteRecursively(dir);
  if (window_ != nullptr) window_->SetBusy(false);
}

// `last_path` is overwritten for each entry, survivors included, so it ends as the list's final
// entry. An empty list leaves it untouched, and AfterDelete then skips DeleteLastPath.
void UninstallChecker::WalkList(std::vector<std::string>& files, std::string* last_path) {
  const bool windows = context_.properties->IsWindows();
  for (auto it = files.begin(); it != files.end();) {
    std::string text = *it;
    // Only an application bundle is cut down to: anywhere else the cut
    // could name a directory far above the installation.
    size_t cut = text.find(kBundleCut);
    // "/Apps/T.app/Contents/Resources/x" is cut at 12 to "/Apps/T.app/", whose trailing separator
    // Parent later strips.
    if (cut != std::string::npos &&
        std::string_view(text).substr(0, cut).ends_with(kBundleSuffix)) {
      text.resize(cut);
    }
    *last_path = text;
    // Tests the listed path, not the cut text. erase returns the next entry, so the loop must not
    // advance here.
    if (PathExists(*it)) {
      it = files.erase(it);
      continue;
    }
    if (IsFamiliesFile(*it)) {
      std::string up = *it;
      // "/m/h/T/db/mcu/families.xml" climbs through "/m/h/T/db/mcu", "/m/h/T/db" and "/m/h/T" to
      // "/m/h"; `above` is then "/m".
      for (int i = 0; i < 4 && !up.empty(); ++i) up = Parent(up, windows);
      std::string above = Parent(up, windows);
      if (!up.empty() && !above.empty()) {
        // The strings are captured by value because the callback runs after this scope has ended.
        // rmdir removes only empty directories, and the inner one goes first so that the outer one
        // can become empty.
        context_.housekeeper->Register([up, above] {
          ::rmdir(up.c_str());
          ::rmdir(above.c_str());
        });
      }
    }
    ++it;
  }
}

void UninstallChecker::DeleteRegistryKeys() {
  RegistryHandler& registry = *context_.registry;
  std::string err;
  if (profile_.deletes_product_registry_keys) {
    for (const char* key : kProductKeys) {
      // Returning here also leaves the layer values and the uninstall key in place.
      if (!registry.DeleteKey(key, &err)) return context_.logger->PassedOver(err);
    }
    const std::string& dir = context_.log->install_path;
    for (const char* exe : {"\\jre\\bin\\javaw.exe", "\\jre\\bin\\java.exe"}) {
      if (!registry.DeleteValue(kLayersKey, dir + exe, &err)) {
        return context_.logger->PassedOver(err);
      }
    }
  }
  if (!registry.DeleteKey(kUninstallList + registry.GetUninstallName(), &err)) {
    context_.logger->PassedOver(err);
  }
}

// The installation directory itself loses only what the installation put
// there (installation_sweep.h); what the user keeps beside it stays.
void UninstallChecker::DeleteLastPath(const std::string& last_path) {
  const bool windows = context_.properties->IsWindows();
  if (!windows && Same(last_path, context_.log->install_path, false)) {
    SweepInstallationDirectory(*context_.log);
  } else {
    DeleteRecursively(last_path);
  }
  std::string parent = Parent(last_path, windows);
  if (parent.empty() || FileName(parent, windows) != kMakerDirectoryName) return;
  ScopedFd parent_fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent_fd.valid()) return;
  std::optional<std::vector<std::string>> entries = DirectoryNamesAt(parent_fd.get());
  if (!entries) return;
  // Counted after the last path was dealt with. If the sweep kept that directory because of the
  // user's files, it is still an entry here, and without a leading dot it keeps the parent.
  if (entries->empty() || (entries->size() == 1 && entries->front().starts_with("."))) {
    DeleteRecursively(parent);
  }
}

void UninstallChecker::DeleteInstallationDirectory(const std::vector<std::string>& files) {
  // WalkList has already dropped the paths that still exist, so a probe file that survived
  // deletion is not found and nothing happens here.
  const std::string* probe = FindProbe(files, false);
  if (probe == nullptr) return;
  std::string dir = Parent(Parent(*probe, false), false);
  // The probe file sits one level below the installation directory; a log
  // that puts it anywhere else must not make us delete a directory above.
  if (!SameOrInside(dir, context_.log->install_path, false)) {
    context_.logger->PassedOver(dir + " is not the installation directory " +
                                context_.log->install_path + "; left in place");
    return;
  }
  if (Same(dir, context_.log->install_path, false)) {
    SweepInstallationDirectory(*context_.log);
  } else {
    DeleteRecursively(dir);
  }
}

bool UninstallChecker::AfterDelete(std::vector<std::string>& files, ProgressListener* /*progress*/,
                                   std::string* /*err*/) {
  const SystemProperties& props = *context_.properties;
  context_.ui->RunAndWait([this] { AskAboutConfiguration(); });
  // Any architecture without "64" in its name counts as 32-bit: "x86" does, "amd64" does not, and
  // an unset value does.
  if (props.IsWindows() && props.GetOr("os.arch", "").find("64") == std::string::npos) {
    // Preset so that the log line has a text when no notice callback was given.
    std::string err = "no shell notice library";
    if (!options_.association_notice || !options_.association_notice(&err)) {
      context_.logger->PassedOver(err);
    }
  }
  std::string last_path;
  WalkList(files, &last_path);
  if (props.IsWindows() && context_.registry != nullptr) DeleteRegistryKeys();
  if (!last_path.empty()) DeleteLastPath(last_path);
  if (props.IsLinux() && profile_.uninstaller_removes_probe_directory) {
    DeleteInstallationDirectory(files);
  }
  // Clean-up failures are at most logged; they do not turn the result into a failure.
  return true;
}

}  // namespace tarvenix
