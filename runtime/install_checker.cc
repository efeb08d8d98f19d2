/*
 * Takes an installer run from its start-up checks to the work after unpacking. Initialise creates
 * the rights checker and the mode chooser and then runs its steps in a fixed order; a step that
 * ends the run leaves a status in context_.exit, and Initialise returns false. The later callbacks
 * are tied together by the install path in state_, which AfterFile sets and AfterPacks reads to
 * decide on the bundle step.
 */
#include "runtime/install_checker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/file_util.h"
#include "common/scoped_fd.h"
#include "framework/base/signal_cleanup.h"
#include "framework/base/target_path.h"
#include "framework/base/temp_files.h"
#include "runtime/java_checker.h"

namespace tarvenix {
namespace {

constexpr std::string_view kGtkStyleMarker = "GTKLookAndFeel";
constexpr std::string_view kBundleResources = ".app/Contents/Resources";

std::string BaseNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Works on the text alone: "/opt/T/Tarvenix" gives "/opt/T", "/setup" gives "/" and "setup" gives
// ".".
std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The relaunch copy, removed when this object goes, and by the signal
// handlers if a signal ends the installer first.
class TemporaryCopy {
 public:
  TemporaryCopy() = default;
  ~TemporaryCopy() { Remove(); }
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;

  // CreateUniqueFile fills in path_, so a failure after it leaves the partial file to Remove,
  // which the destructor calls.
  bool Make(const std::string& source, const std::string& dir, std::string* err) {
    ScopedFd fd = CreateUniqueFile(dir, "Halvoria", ".jar", &path_, err);
    if (!fd.valid()) return false;
    // Registered before the bytes are written, so that a signal during the copying already finds
    // the file listed.
    slot_ = SignalCleanup::Add(path_);
    if (!CopyFileToFd(source, source, fd.get(), "writing the copy of " + source, err)) return false;
    // Closed by hand because a late write error may show only at close. Release gives up ownership
    // first, so the descriptor is not closed twice.
    if (::close(fd.Release()) != 0) {
      *err = path_ + ": " + ErrnoText(errno);
      return false;
    }
    return true;
  }
  // Called by hand and again by the destructor: the emptied path and the slot of -1 mark that
  // nothing is left. The file goes before its slot is given up, so a signal between the two still
  // has it covered.
  void Remove() {
    if (!path_.empty()) ::unlink(path_.c_str());
    SignalCleanup::Remove(slot_);
    slot_ = -1;
    path_.clear();
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int slot_ = -1;
};

}  // namespace

InstallChecker::InstallChecker(InstallerContext& context, InstallCheckerState& state,
                               Options options, const ProductProfile& profile)
    : context_(context), state_(state), options_(std::move(options)), profile_(profile) {}

InstallChecker::~InstallChecker() = default;

// The result is false in every case, so Initialise can return the call itself.
bool InstallChecker::Refuse(const std::string& message, std::string* err) {
  context_.prompt->Message(Prompt::Type::kError, kInstallationErrorTitle, message);
  context_.exit->Request(kExitFailed);
  *err = message;
  return false;
}

void InstallChecker::ChooseInstallMode() {
  const InstallData& data = *context_.data;
  // No chooser opens outside graphical mode, and the rights alone decide: with rights the flag
  // becomes false, without them true.
  if (data.mode != InstallerMode::kGraphical) {
    state_.set_install_for_current_user(!admin_->IsAdmin());
    return;
  }
  // The marker counts only for a process with rights. Without them it is a leftover and must go
  // before the next test, which would otherwise skip the chooser and choose an installation for
  // all users.
  if (!admin_->IsAdmin() && chooser_->MarkerExists()) chooser_->CleanupLocalTmpDir();
  if (!chooser_->MarkerExists()) {
    chooser_->Start();
    // A status requested during Start stands; the cases below must not ask for another.
    if (context_.exit->status()) return;
    // Three outcomes end this run: an elevated copy was started, the chooser failed, or it is
    // still idle. With any other status no exit is requested and the installation goes on here.
    if (state_.re_execute_with_admin_rights()) {
      context_.exit->Request(kExitDone);
    } else if (chooser_->status() == PreInstallerStatus::kFail) {
      context_.exit->Request(kExitFailed);
    } else if (chooser_->status() == PreInstallerStatus::kIdle) {
      context_.exit->Request(kExitDone);
    }
    return;
  }
  // This is the elevated copy: the user chose "all users" already.
  chooser_->CleanupLocalTmpDir();
  state_.set_install_for_current_user(false);
}

void InstallChecker::ApplyUiStyle() {
  UiStyle* ui = context_.ui_style;
  if (ui == nullptr) return;
  std::string style = ui->SystemStyle();
  // A substring test, because the identifier is a full class name such as
  // "com.sun.java.swing.plaf.gtk.GTKLookAndFeel".
  if (style.find(kGtkStyleMarker) != std::string::npos) style = ui->CrossPlatformStyle();
  std::string err;
  if (ui->Apply(style, &err)) return;
  context_.logger->PassedOver(err);
  // The display name is matched but the identifier is applied. Without a "Nimbus" entry nothing
  // more is tried, and the start goes on.
  for (const auto& [name, identifier] : ui->InstalledStyles()) {
    if (name != "Nimbus") continue;
    std::string why;
    if (!ui->Apply(identifier, &why)) context_.logger->PassedOver(why);
  }
}

// A copy that ran and failed still counts as run: its status is passed on and nothing is tried
// again here.
bool InstallChecker::RelaunchFromCopy() {
  const InstallData& data = *context_.data;
  TemporaryCopy copy;
  std::string err;
  if (!copy.Make(data.archive_path, context_.temp_dir, &err)) {
    context_.logger->PassedOver(err);
    return false;
  }
  // The copy runs under this run's lock decision (held, shared on the
  // user's word, or unlocked): it must not ask again, nor find this run's
  // lock and refuse. The runtime properties the installer reads go on too.
  std::vector<std::string> argv = {data.java_home + "/bin/java"};
  if (std::optional<std::string> path = data.properties.Get("INSTALL_PATH")) {
    argv.push_back("-DINSTALL_PATH=" + *path);
  }
  // The java launcher takes -D options only before -jar; what follows the archive's path goes to
  // the program.
  argv.insert(argv.end(), {"-DMULTIINSTANCE=true", "-jar", copy.path()});
  argv.insert(argv.end(), options_.user_args.begin(), options_.user_args.end());
  ProcessRunner::Result result;
  {
    // Ctrl-C on the terminal reaches the copy, which decides; this process
    // stays to remove the copy and pass the status on.
    ScopedIgnoreInteractiveSignals ignore;
    result = context_.runner->Run(argv, {});
  }
  // The child has ended or never started, so the file has served its purpose on both ways out
  // below.
  copy.Remove();
  if (!result.started) {
    context_.logger->PassedOver(result.error);
    return false;
  }
  context_.logger->Fine("The installer ran from a copy and ended with status " +
                        std::to_string(result.exit_code));
  context_.exit->Request(result.exit_code);
  return true;
}

// The rights test depends on the outcome of the install-mode step, so that step comes first. The
// relaunch precedes the rights and runtime tests, so a run handed to a copy ends without making
// them.
bool InstallChecker::Initialise(std::string* err) {
  const InstallData& data = *context_.data;
  const SystemProperties& props = data.properties;
  admin_ = std::make_unique<AdminChecker>(props);
  chooser_ = std::make_unique<PreInstaller>(options_.dialog, state_, *admin_, *context_.runner,
                                            *context_.prompt, *context_.exit, *context_.logger,
                                            options_.working_dir);

  std::string name = BaseNameOf(data.archive_path);
  if (name.empty()) {
    context_.logger->PassedOver("the location of the running installer is not known");
  }
  state_.set_installer_exe_file_name(name);

  if (props.IsWindows() && profile_.per_user_installation) {
    ChooseInstallMode();
    if (context_.exit->status()) {
      *err = "the install-mode choice ended the installer";
      return false;
    }
  }

  ApplyUiStyle();

  // The copy's own name has no parenthesis, so the copy does not relaunch itself in turn. When
  // RelaunchFromCopy returns false, the start falls through to the tests below.
  if (name.find_first_of("()") != std::string::npos && RelaunchFromCopy()) {
    *err = "the installer ran from a copy";
    return false;
  }

  if (!admin_->IsAdmin() && !state_.install_for_current_user()) {
    return Refuse(kInsufficientRightsMessage, err);
  }
  JavaChecker java(props, options_.trace);
  if (!java.CheckJavaVersion() || java.IsJava32Architecture()) {
    return Refuse(kRuntimeRequiredMessage, err);
  }
  return true;
}

bool InstallChecker::AfterFile(const std::string& path, const PackFileRecord& /*file*/,
                               const PackRecord& /*pack*/, std::string* /*err*/) {
  if (state_.install_path()) return true;
  const SystemProperties& props = context_.data->properties;
  std::string name = BaseNameOf(path);
  // The whole base name must match, case included. A system that is none of the three matches
  // nothing, and the path stays unset.
  bool product = (props.IsWindows() && name == profile_.windows_executable) ||
                 ((props.IsLinux() || props.IsMac()) && name == profile_.executable);
  if (product) state_.set_install_path(ParentOf(path));
  return true;
}

// For "/A/T.app/Contents/Resources" the root is "/A/T.app/Contents", where the plist and the links
// go. The first failure ends the method and leaves the steps before it done.
void InstallChecker::CompleteMacBundle(const std::string& install_path) {
  std::string root = ParentOf(install_path);
  auto fail = [this](const std::string& what, int error) {
    std::fprintf(options_.trace, "Cannot complete the application bundle: %s: %s\n", what.c_str(),
                 ErrnoText(error).c_str());
    std::fflush(options_.trace);
  };
  std::string plist_from = install_path + "/Info.plist", plist_to = root + "/Info.plist";
  if (::rename(plist_from.c_str(), plist_to.c_str()) != 0) {
    // Saved before the message is built, since making the string may change errno.
    int error = errno;
    return fail("moving " + plist_from, error);
  }
  std::string macos = root + "/MacOs";
  if (::mkdir(macos.c_str(), 0755) != 0) {
    int error = errno;
    return fail("making " + macos, error);
  }
  // symlink does not look at its target, so a missing "jre" gives a dangling link and no error.
  for (const char* target : {profile_.executable, "jre"}) {
    std::string link = macos + "/" + target, points_to = install_path + "/" + target;
    if (::symlink(points_to.c_str(), link.c_str()) != 0) {
      int error = errno;
      return fail("linking " + link, error);
    }
  }
}

bool InstallChecker::AfterPacks(const std::vector<PackRecord>& /*packs*/,
                                ProgressListener* /*progress*/, std::string* /*err*/) {
  std::optional<std::string> install_path = state_.install_path();
  // The size is tested first, because the subtraction would wrap around for a shorter path.
  if (install_path && install_path->size() >= kBundleResources.size() &&
      install_path->compare(install_path->size() - kBundleResources.size(), kBundleResources.size(),
                            kBundleResources) == 0) {
    CompleteMacBundle(*install_path);
  }
  RegisterRuntimeCopy();
  return true;
}

// Goes by the INSTALL_PATH variable, not by state_, so it also works when no product executable
// was seen.
void InstallChecker::RegisterRuntimeCopy() {
  InstallData& data = *context_.data;
  std::optional<std::string> install_path = data.variables.Get("INSTALL_PATH");
  if (!install_path || install_path->empty()) return;
  const std::string copy = NormalizeInstallDir(*install_path) + "/jre";
  struct stat st;
  // lstat does not follow links: a symbolic link named "jre" is no directory here and is not
  // recorded.
  if (::lstat(copy.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) data.uninstall.AddFile(copy, true);
}

}  // namespace tarvenix
