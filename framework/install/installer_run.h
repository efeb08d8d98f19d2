#ifndef FRAMEWORK_INSTALL_INSTALLER_RUN_H_
#define FRAMEWORK_INSTALL_INSTALLER_RUN_H_

#include <functional>

#include "framework/base/hand_over.h"
#include "framework/install/installer_context.h"
#include "framework/install/installer_startup.h"
#include "framework/install/listener_factory.h"
#include "framework/install/panel_registry.h"

namespace tarvenix {

// What the maker's code adds to the framework, called once the run's
// services exist and before any listener is made.
using InstallerRegistrations = std::function<void(
    InstallerContext& context, ListenerFactory& listeners, PanelRegistry& pages)>;

struct InstallerRunOptions {
  StartupEnvironment startup;
  // Line editing on a terminal; off where the console library must not use
  // the terminal (see runtime/main_entry.h).
  bool line_editing = true;
};

// One installation, from the user's command line to the exit status:
//  1. the command line (a bad one, or an answer, defaults or options file that
//     cannot be read: the reason and the usage on the error stream, status 1);
//     the graphical mode is opened first (graphical_frontend.h); when it
//     cannot be, one line says why and the console stands in on a terminal,
//     otherwise the run ends with status 1. In graphical mode the questions
//     before the wizard (the lock file) are dialogs, and a failure that ends
//     the run before it is shown in an "Installation Error" box as well;
//  2. start-up from the archive (installer_startup.h), the messages;
//  3. the single-instance lock (instance_lock.h): a live installer holding
//     it is asked about in the console form, and ends a run from a file with
//     one line and status 1; MULTIINSTANCE=true goes on beside it without a
//     question; a live uninstaller ends every run with one line, status 1;
//  4. the listeners of "customData", each initialised before any page;
//  5. the pages in the mode chosen.
// The lock file and registered clean-ups are removed on every way out.
// Returns the process's exit status.
int RunInstaller(const HandOver& hand_over, const InstallerRegistrations& registrations,
                 const InstallerRunOptions& options = {});

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_INSTALLER_RUN_H_
