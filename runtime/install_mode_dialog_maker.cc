/*
 * Keeps one process-wide maker function and calls it only for a graphical run on Windows.
 */
#include "runtime/install_mode_dialog_maker.h"

#include <atomic>

namespace tarvenix {
namespace {

std::atomic<InstallModeDialogMaker> installed_maker{nullptr};

}  // namespace

void SetInstallModeDialogMaker(InstallModeDialogMaker maker) { installed_maker = maker; }

std::unique_ptr<InstallModeDialog> MakeInstallModeDialog(const InstallData& data) {
  // Read once into a local, so the pointer tested for null is the one called, even if another
  // thread replaces the maker in between.
  InstallModeDialogMaker maker = installed_maker;
  if (maker == nullptr || data.mode != InstallerMode::kGraphical || !data.properties.IsWindows()) {
    return nullptr;
  }
  return maker(data);
}

}  // namespace tarvenix
