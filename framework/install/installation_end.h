#ifndef FRAMEWORK_INSTALL_INSTALLATION_END_H_
#define FRAMEWORK_INSTALL_INSTALLATION_END_H_

#include <functional>
#include <string>

#include "framework/install/installer_context.h"
#include "framework/unpack/install_data.h"

namespace tarvenix {

// What the framework does when the user ends a run that installed (the last
// page passed; in the graphical wizard, Done): writes the uninstaller archive
// "$INSTALL_PATH/Uninstaller/uninstaller.jar" from the running installer
// archive and everything the pages and the unpacker recorded. A run that did
// not unpack (data.install_success false) writes nothing and succeeds.
// False with *err naming the archive when it cannot be written: an
// installation that cannot be uninstalled is not reported as a success.
// Writes go through `fs`.
bool EndInstallation(const InstallData& data, FileSystem& fs, std::string* err);

// Whether the run has been asked to stop from outside (context.stop).
bool StopRequested(const InstallerContext& context);

// How every run that began unpacking ends short of installed (a failure, a
// refusal, a cancel, a signal): what it wrote is taken back
// (InstallationRollback) with the stop signals ignored meanwhile, what could
// not be removed is told through `println`, and the status becomes
// kExitUnpacking. A run that did not begin unpacking, or that ended as
// installed, keeps `status`.
int EndUnfinishedInstallation(InstallerContext& context, int status,
                              const std::function<void(const std::string&)>& println);

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_INSTALLATION_END_H_
