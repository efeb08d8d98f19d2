#ifndef PANELS_PAGE_REGISTRATIONS_H_
#define PANELS_PAGE_REGISTRATIONS_H_

#include "framework/panel_registry.h"

namespace tarvenix {

// Registers the console and unattended forms of the installer's seven pages
// under the class names that the panel list's graphical classes lead to.
void RegisterTarvenixPages(PanelRegistry* pages);

}  // namespace tarvenix

#endif  // PANELS_PAGE_REGISTRATIONS_H_
