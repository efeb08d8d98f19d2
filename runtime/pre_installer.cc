/*
 * Settles whether to install for the current user or for everyone, and records the outcome in the
 * shared state, its own status and, when the process must end, the exit request. Start loops over
 * the dialog's choices; the all-users choice goes to ForAllUsers, which either finds the rights at
 * hand or writes a marker file and runs the elevated relaunch. The marker has to be on disk before
 * that command runs, because the elevated copy looks for it.
 */
#include "runtime/pre_installer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/file_util.h"
#include "common/scoped_fd.h"

namespace tarvenix {
namespace {

constexpr const char* kRunAsAdminTitle = "Run as admin problem";
constexpr const char* kInstallationErrorTitle = "Installation Error";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

}  // namespace

std::vector<std::string> RelaunchCommand(const std::string& installer_file_name) {
  // The name replaces "%s" before the split and so keeps the template's quotes: setup.jar ends up
  // as the one word 'setup.jar', quotes included.
  std::string command = kRelaunchCommandTemplate;
  size_t at = command.find("%s");
  command.replace(at, 2, installer_file_name);
  std::vector<std::string> argv;
  std::string word;
  for (char c : command) {
    if (IsSpace(c)) {
      // Storing only non-empty words means that several blanks in a row give no empty arguments.
      // The clear afterwards puts the moved-from string into a known state.
      if (!word.empty()) argv.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) argv.push_back(std::move(word));
  return argv;
}

PreInstaller::PreInstaller(InstallModeDialog* dialog, InstallCheckerState& state,
                           const AdminChecker& admin, ProcessRunner& runner, Prompt& prompt,
                           ExitRequest& exit, Logger& logger, std::string working_dir)
    : dialog_(dialog),
      state_(state),
      admin_(admin),
      runner_(runner),
      prompt_(prompt),
      exit_(exit),
      logger_(logger),
      working_dir_(std::move(working_dir)) {}

bool PreInstaller::MarkerExists() const {
  struct stat st;
  // lstat does not follow links, so even a dangling symbolic link under this name counts as a
  // marker.
  return ::lstat((working_dir_ + "/" + kRelaunchMarker).c_str(), &st) == 0;
}

bool PreInstaller::CleanupLocalTmpDir() {
  std::string marker = working_dir_ + "/" + kRelaunchMarker;
  // A marker that is already gone counts as success, so the cleanup can be repeated.
  if (::unlink(marker.c_str()) != 0 && errno != ENOENT) {
    prompt_.Message(Prompt::Type::kError, kInstallationErrorTitle,
                    std::string("Problem deleting ") + kRelaunchMarker + ErrnoText(errno));
    return false;
  }
  // Only when empty: the directory may hold files that are not ours.
  ::rmdir((working_dir_ + "/" + kRelaunchMarkerDir).c_str());
  return true;
}

bool PreInstaller::ForAllUsers() {
  // Set ahead of the rights check, so it holds on each way out of this method; a later "for me
  // only" choice sets it back to true.
  state_.set_install_for_current_user(false);
  if (admin_.IsAdmin()) {
    status_ = PreInstallerStatus::kContinue;
    return true;
  }
  std::string dir = working_dir_ + "/" + kRelaunchMarkerDir;
  std::string marker = working_dir_ + "/" + kRelaunchMarker;
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
    prompt_.Message(
        Prompt::Type::kError, kRunAsAdminTitle,
        std::string("Problem creating file ") + kRelaunchMarker + ": " + ErrnoText(errno));
    status_ = PreInstallerStatus::kFail;
  } else {
    // O_EXCL makes the test for an earlier marker and its creation a single step. A marker already
    // there gives EEXIST, which ends the run through the exit request without a relaunch. The
    // descriptor closes at the end of the block and leaves an empty file.
    ScopedFd fd(::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd.valid() && errno == EEXIST) {
      exit_.Request(kExitFailed);
      return true;
    }
    if (!fd.valid()) {
      prompt_.Message(
          Prompt::Type::kError, kRunAsAdminTitle,
          std::string("Problem creating file ") + kRelaunchMarker + ": " + ErrnoText(errno));
      status_ = PreInstallerStatus::kFail;
    }
  }

  std::string name = state_.installer_exe_file_name();
  ProcessRunner::Options options;
  options.cwd = working_dir_;
  ProcessRunner::Result result = runner_.Run(RelaunchCommand(name), options);
  // The command could not be launched at all, so no exit is requested; false sends Start back to
  // waiting for another choice.
  if (!result.started) {
    logger_.PassedOver(result.error);
    return false;
  }
  if (result.exit_code != 0) {
    // Without this removal, the next all-users choice in this directory would find the marker and
    // end at once.
    if (MarkerExists()) CleanupLocalTmpDir();
    status_ = PreInstallerStatus::kFail;
    prompt_.Message(Prompt::Type::kError, kRunAsAdminTitle,
                    "Problem when trying to run " + name + " as administrator");
    exit_.Request(kExitFailed);
    return true;
  }
  // The marker is left in place here for the elevated copy.
  status_ = PreInstallerStatus::kContinue;
  state_.set_re_execute_with_admin_rights(true);
  return true;
}

void PreInstaller::Start() {
  if (dialog_ == nullptr) {
    // As the console and unattended modes decide it.
    logger_.Warning("No install-mode chooser available; deciding by the rights at hand");
    status_ = PreInstallerStatus::kContinue;
    // No relaunch is tried on this path: with administrator rights the installation is for all
    // users, otherwise for the current one.
    state_.set_install_for_current_user(!admin_.IsAdmin());
    return;
  }
  for (;;) {
    switch (dialog_->WaitForChoice()) {
      case InstallModeDialog::Choice::kForMeOnly:
        status_ = PreInstallerStatus::kContinue;
        state_.set_install_for_current_user(true);
        dialog_->Close();
        return;
      case InstallModeDialog::Choice::kCancel:
      case InstallModeDialog::Choice::kClosed:
        // The status is not touched, so the exit request alone carries this outcome.
        exit_.Request(kExitDone);
        dialog_->Close();
        return;
      case InstallModeDialog::Choice::kInterrupted:
        // Neither an exit is requested nor the window closed; the caller finds the status as it
        // was.
        logger_.PassedOver("the wait for the install mode was interrupted");
        return;
      case InstallModeDialog::Choice::kForAllUsers:
        if (ForAllUsers()) {
          dialog_->Close();
          return;
        }
        break;  // the window stays open for another choice
    }
  }
}

}  // namespace tarvenix
