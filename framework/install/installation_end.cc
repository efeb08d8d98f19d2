/*
 * Settles how a run ends. A run that unpacked gets its uninstaller archive written, while a
 * rollback still pending is carried out and turns the status into kExitUnpacking. Committing the
 * rollback is what separates the two endings: once that is done, the second one hands the status
 * back untouched.
 */
#include "framework/install/installation_end.h"

#include "framework/base/exit_request.h"
#include "framework/base/signal_cleanup.h"
#include "framework/install/installation_rollback.h"
#include "framework/install/uninstaller_archive.h"

namespace tarvenix {

bool EndInstallation(const InstallData& data, FileSystem& fs, std::string* err) {
  if (!data.install_success) return true;
  UninstallerArchiveInput input;
  std::string why;
  if (!MakeUninstallerArchiveInput(data, &input, &why) ||
      !WriteUninstallerArchive(input, UninstallerArchivePath(data), &why, fs)) {
    *err = "Cannot write the uninstaller: " + why;
    return false;
  }
  return true;
}

bool StopRequested(const InstallerContext& context) {
  return context.stop != nullptr && context.stop->load();
}

int EndUnfinishedInstallation(InstallerContext& context, int status,
                              const std::function<void(const std::string&)>& println) {
  if (context.rollback == nullptr || !context.rollback->pending()) return status;
  std::vector<std::string> left;
  {
    // The guard lasts for the removal alone, so another stop signal cannot cut it short halfway;
    // the messages below are printed after it has been released.
    ScopedIgnoreStopSignals quiet;
    context.rollback->RollBack(&left);
  }
  if (left.empty()) {
    println("The installation did not complete; everything it had installed was removed.");
  } else {
    println("The installation did not complete; what it had installed was removed except:");
    for (const std::string& path : left) println("  " + path);
  }
  if (context.logger != nullptr) {
    context.logger->Info("Installation taken back" +
                         std::string(left.empty() ? "" : ", some paths left"));
  }
  return kExitUnpacking;
}

}  // namespace tarvenix
