#ifndef FRAMEWORK_UNINSTALL_UNINSTALLER_DELETION_H_
#define FRAMEWORK_UNINSTALL_UNINSTALLER_DELETION_H_

#include <string>
#include <vector>

#include "framework/base/logger.h"
#include "framework/files/install_log.h"
#include "framework/uninstall/uninstaller_listener.h"
#include "framework/unpack/progress_listener.h"

namespace tarvenix {

struct UninstallReport {
  // Paths of the final list (after the listeners' changes) that still exist
  // at the end.
  std::vector<std::string> left_behind;
  // Logged paths never touched, each "<path>: <why>": outside the
  // installation directory, or reached from it only through a symbolic link.
  std::vector<std::string> refused;
  // Top-level entries of the installation directory that the log does not
  // account for, each "<path>: <why>": they were never the installation's.
  std::vector<std::string> kept;
};

// The desktop entries an installation puts into the user's menu, outside the
// installation directory: a logged path there is deleted only when it is
// directly in `dir` and its name is one of `names`.
struct MenuEntries {
  std::string dir;  // empty: none
  std::vector<std::string> names;
};

// The framework's deletion pass over an installation log:
//  1. the installation directory is the log's first line; it must be an
//     absolute path other than "/", else nothing is deleted (false, *err);
//  2. the logged paths, duplicates dropped, in descending order (so that a
//     directory comes after everything below it); a path is refused (taken
//     out of the list before the listeners see it, never deleted) when its
//     parent chain below the installation directory passes a symbolic link,
//     or when it lies outside the installation directory once "." and ".."
//     are resolved, except one of the product's menu entries (`menu`);
//  3. each listener's BeforeDelete with the list and `progress`;
//  4. per path: the file listeners' BeforeDeleteFile, the deletion (a
//     directory only when empty, a symbolic link itself; reached again from
//     the installation directory without following links, so a link swapped
//     in meanwhile makes it refused), progress, AfterDeleteFile;
//  5. each listener's AfterDelete with the list;
//  6. what is left of the installation directory, without following links
//     (installation_sweep.h): top-level entries the log does not account
//     for are kept and reported;
//  7. the report.
// Runs on the caller's thread: the graphical form calls it on its deletion
// worker. A listener that ends the uninstaller stops the pass at once: false
// with *err, the exit status requested through the listener's context.
// `progress` may be null.
bool DeleteInstallation(const InstallLog& log, const MenuEntries& menu,
                        const std::vector<UninstallerListener*>& listeners,
                        ProgressListener* progress, Logger& logger, UninstallReport* report,
                        std::string* err);

}  // namespace tarvenix

#endif  // FRAMEWORK_UNINSTALL_UNINSTALLER_DELETION_H_
