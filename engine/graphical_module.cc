// The graphical module's entry (build/bin/tarvenix-graphical.so): the engine
// opens it only in graphical mode (framework/install/graphical_frontend.h).
// Everything else the module calls is the engine's own code.

#include <string>

#include "framework/gui/gtk_frontend.h"
#include "framework/install/graphical_frontend.h"
#include "panels/gui/graphical_page_registrations.h"
#include "panels/gui/install_mode_window.h"
#include "panels/page_registrations.h"
#include "runtime/install_mode_dialog_maker.h"

extern "C" __attribute__((visibility("default"))) tarvenix::GraphicalFrontend*
tarvenix_open_graphical_frontend(const tarvenix::HandOver& hand_over, std::string* reason) {
  std::unique_ptr<tarvenix::GraphicalFrontend> frontend =
      tarvenix::OpenGtkFrontend(hand_over, reason);
  if (frontend) {
    tarvenix::SetGraphicalPagesRegistrar(&tarvenix::RegisterTarvenixGraphicalPages);
    tarvenix::SetInstallModeDialogMaker(&tarvenix::MakeGtkInstallModeWindow);
  }
  return frontend.release();
}
