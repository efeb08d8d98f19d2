#ifndef RUNTIME_PRE_INSTALLER_H_
#define RUNTIME_PRE_INSTALLER_H_

#include <string>

#include "framework/base/exit_request.h"
#include "framework/base/logger.h"
#include "framework/base/process_runner.h"
#include "framework/console/prompt.h"
#include "runtime/admin_checker.h"
#include "runtime/install_checker_state.h"

namespace tarvenix {

// The relaunch marker, relative to the working directory: its presence tells
// the elevated copy that the user already chose "all users".
inline constexpr const char* kRelaunchMarkerDir = "Temp";
inline constexpr const char* kRelaunchMarker = "Temp/rerumWithAdmin.tmp";
// The elevated relaunch; "%s" is the installer's file name. Split at blanks
// into the program and its arguments.
inline constexpr const char* kRelaunchCommandTemplate =
    "powershell.exe Start-Process jre/bin/java -ArgumentList '-jar', '%s' -WindowStyle Hidden "
    "-verb RunAs";

enum class PreInstallerStatus { kIdle, kContinue, kFail };

// The window of the install-mode chooser (Windows, graphical mode): the
// graphical mode implements it; tests script it.
class InstallModeDialog {
 public:
  enum class Choice { kForMeOnly, kForAllUsers, kCancel, kClosed, kInterrupted };
  virtual ~InstallModeDialog() = default;
  // Shows the window on the first call, then waits for the user's next
  // choice. kInterrupted: the wait was interrupted.
  virtual Choice WaitForChoice() = 0;
  virtual void Close() = 0;
};

// The install-mode chooser: for the current user only, or for all users,
// which needs administrator rights and, without them, relaunches the
// installer elevated. Acts on Windows only; its logic runs anywhere, every
// system call it makes being behind the dialog, the prompt, the process
// runner and the rights check.
class PreInstaller {
 public:
  // Everything must outlive the chooser. `working_dir` holds the marker.
  PreInstaller(InstallModeDialog* dialog, InstallCheckerState& state, const AdminChecker& admin,
               ProcessRunner& runner, Prompt& prompt, ExitRequest& exit, Logger& logger,
               std::string working_dir);

  // Shows the chooser and returns once a choice is settled (status and
  // shared flags set), the wait was interrupted (status unchanged), or the
  // process must end (an exit status requested: 0 for cancel or close, 1 for
  // a marker left from an earlier choice or a failed relaunch).
  void Start();
  PreInstallerStatus status() const { return status_; }

  // Removes the marker, then its directory when nothing else is left in it
  // (files the installer did not put there stay). A failure shows "Problem
  // deleting Temp/rerumWithAdmin.tmp" and the reason, titled "Installation
  // Error", and gives false; the caller goes on.
  bool CleanupLocalTmpDir();
  // Whether the marker exists.
  bool MarkerExists() const;

 private:
  // The "all users" choice; true when the chooser is done.
  bool ForAllUsers();

  InstallModeDialog* dialog_;
  InstallCheckerState& state_;
  const AdminChecker& admin_;
  ProcessRunner& runner_;
  Prompt& prompt_;
  ExitRequest& exit_;
  Logger& logger_;
  std::string working_dir_;
  PreInstallerStatus status_ = PreInstallerStatus::kIdle;
};

// The relaunch command for `installer_file_name`, split at blanks.
std::vector<std::string> RelaunchCommand(const std::string& installer_file_name);

}  // namespace tarvenix

#endif  // RUNTIME_PRE_INSTALLER_H_
