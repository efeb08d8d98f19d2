#ifndef PANELS_PAGE_REGISTRATIONS_H_
#define PANELS_PAGE_REGISTRATIONS_H_

#include "framework/install/panel_registry.h"
#include "runtime/install_checker_state.h"

namespace tarvenix {

// Registers the console and unattended forms of the installer's seven pages
// under the class names that the panel list's graphical classes lead to, and
// those of the other product's path and finish pages (the same forms with
// its profile).
// The finish page reads the main executable's directory from `state` (the
// installation listener's results), which must outlive every page made; null
// leaves that directory unknown.
void RegisterTarvenixPages(PanelRegistry* pages, const InstallCheckerState* state = nullptr);

// The graphical forms live in the graphical module, which links the toolkit;
// when loaded it hands the framework its registrar. RegisterTarvenixPages
// then also registers the graphical forms, under the panel list's own class
// names. Without a module loaded nothing graphical is registered.
using GraphicalPagesRegistrar = void (*)(PanelRegistry* pages, const InstallCheckerState* state);
void SetGraphicalPagesRegistrar(GraphicalPagesRegistrar registrar);

}  // namespace tarvenix

#endif  // PANELS_PAGE_REGISTRATIONS_H_
