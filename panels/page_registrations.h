#ifndef PANELS_PAGE_REGISTRATIONS_H_
#define PANELS_PAGE_REGISTRATIONS_H_

#include "framework/install/panel_registry.h"
#include "runtime/install_checker_state.h"

namespace tarvenix {

// Registers the console and unattended forms of the installer's seven pages
// under the class names that the panel list's graphical classes lead to.
// The finish page reads the main executable's directory from `state` (the
// installation listener's results), which must outlive every page made; null
// leaves that directory unknown.
void RegisterTarvenixPages(PanelRegistry* pages, const InstallCheckerState* state = nullptr);

}  // namespace tarvenix

#endif  // PANELS_PAGE_REGISTRATIONS_H_
