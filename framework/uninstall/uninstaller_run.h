#ifndef FRAMEWORK_UNINSTALL_UNINSTALLER_RUN_H_
#define FRAMEWORK_UNINSTALL_UNINSTALLER_RUN_H_

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/base/hand_over.h"
#include "framework/base/process_runner.h"
#include "framework/base/registry_handler.h"
#include "framework/console/console.h"
#include "framework/uninstall/uninstaller_context.h"
#include "framework/uninstall/uninstaller_listener_factory.h"

namespace tarvenix {

// What the maker's code adds to the uninstaller, called once the run's
// services exist and before any listener is made.
using UninstallerRegistrations =
    std::function<void(UninstallerContext& context, UninstallerListenerFactory& listeners)>;

struct UninstallerRunOptions {
  bool line_editing = true;
  // The application whose single-instance lock the uninstallation holds, the
  // one its installers take; empty takes no lock.
  std::string app_name;
  // The file names of the desktop entries the product installs into
  // <user.home>/.local/share/applications; a logged entry there under any
  // other name is not deleted.
  std::vector<std::string> menu_entry_names;
  // A product told apart by the uninstallation listener its installer named
  // (by class name): when the archive names one of these, its lock name and
  // desktop entries stand in for `app_name` and `menu_entry_names`, so that
  // one engine uninstalls each of the maker's products as itself.
  struct Product {
    std::string app_name;
    std::vector<std::string> menu_entry_names;
  };
  std::map<std::string, Product> products_by_listener;
  // Seams for tests; null or unset means the real thing.
  Console* console = nullptr;           // the terminal on stdin/stdout
  std::optional<bool> interactive;      // whether stdin is a terminal
  ProcessRunner* runner = nullptr;      // RealProcessRunner
  RegistryHandler* registry = nullptr;  // handed to listeners on Windows (by "os.name") only
};

// One uninstallation from the uninstaller archive alone (the installer may be
// gone). Without -c, with the real console and a display, in the graphical
// form (graphical_uninstaller.h): every failure below is shown in an
// "Uninstallation error" box as well, no terminal is needed, the question is
// the window's and the deletion runs on the window's worker thread. Without a
// display, the console form:
//  1. the user's arguments (uninstaller_command_line.h); a bad one: the reason
//     and the usage on the error stream, status 1;
//  2. the archive's installation log, listener list and "langpack.xml"; the
//     log's installation directory must be the one holding the running
//     archive (uninstaller_ownership.h), else one line and status 1;
//  3. without a terminal and without -f: one line on the error stream,
//     status 1, since nobody could answer the confirmation;
//  3a. the application's single-instance lock (instance_lock.h); while an
//     installer or another uninstaller holds it: one line, status 1;
//  4. the listeners of the list that apply to this system, made through the
//     registrations, each asked IsFileListener() once, then each initialised
//     (one may end the run with its status);
//  5. unless -f, the question whether to uninstall; No ends with status 0;
//  6. the deletion (uninstaller_deletion.h) with a progress line, on the
//     calling thread; a listener may end the run with its status;
//  7. the paths refused, kept and left behind, the end line; the clean-ups
//     registered "for the exit" run; status 0.
int RunUninstaller(const HandOver& hand_over, const UninstallerRegistrations& registrations,
                   const UninstallerRunOptions& options = {});

}  // namespace tarvenix

#endif  // FRAMEWORK_UNINSTALL_UNINSTALLER_RUN_H_
