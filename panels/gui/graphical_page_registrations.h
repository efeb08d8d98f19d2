#ifndef PANELS_GUI_GRAPHICAL_PAGE_REGISTRATIONS_H_
#define PANELS_GUI_GRAPHICAL_PAGE_REGISTRATIONS_H_

#include "framework/install/panel_registry.h"
#include "runtime/install_checker_state.h"

namespace tarvenix {

// Registers the graphical forms of the seven pages under the panel list's
// class names (com.bv.lumivane.install.QXHTMLHelloPanel, ...), and Scoutrel's
// path and finish pages (ScoutrelTargetPanel, ScoutrelFinishPanel: the same
// pages with its profile). `state` as for RegisterTarvenixPages.
void RegisterTarvenixGraphicalPages(PanelRegistry* pages, const InstallCheckerState* state);

}  // namespace tarvenix

#endif  // PANELS_GUI_GRAPHICAL_PAGE_REGISTRATIONS_H_
