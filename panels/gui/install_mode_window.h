#ifndef PANELS_GUI_INSTALL_MODE_WINDOW_H_
#define PANELS_GUI_INSTALL_MODE_WINDOW_H_

#include <memory>

#include "framework/unpack/install_data.h"
#include "runtime/pre_installer.h"

namespace tarvenix {

// The install-mode chooser's window (Windows, graphical mode): "Select Setup
// Install Mode", 550 x 350, not resizable, centred, the maker's logo beside
// the question whether to install for this user only or for all users, the
// two choices one above the other and "Cancel" in a grey strip below. The
// decisions are PreInstaller's; this is its view. Call on the UI thread (the
// start-up thread that opened the display): WaitForChoice shows the window
// and runs the toolkit's loop until the next choice.
std::unique_ptr<InstallModeDialog> MakeGtkInstallModeWindow(const InstallData& data);

}  // namespace tarvenix

#endif  // PANELS_GUI_INSTALL_MODE_WINDOW_H_
