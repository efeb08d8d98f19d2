#ifndef RUNTIME_INSTALL_MODE_DIALOG_MAKER_H_
#define RUNTIME_INSTALL_MODE_DIALOG_MAKER_H_

#include <memory>

#include "framework/unpack/install_data.h"
#include "runtime/pre_installer.h"

namespace tarvenix {

// The install-mode chooser's window belongs to the graphical module, which
// links the toolkit; when loaded it hands its maker over here. The window
// reads its images from data.resources and its product name from APP_NAME;
// `data` must outlive it.
using InstallModeDialogMaker = std::unique_ptr<InstallModeDialog> (*)(const InstallData& data);
void SetInstallModeDialogMaker(InstallModeDialogMaker maker);

// The chooser's window for a graphical run on Windows; null in every other
// run, and when no graphical module is loaded.
std::unique_ptr<InstallModeDialog> MakeInstallModeDialog(const InstallData& data);

}  // namespace tarvenix

#endif  // RUNTIME_INSTALL_MODE_DIALOG_MAKER_H_
