#ifndef FRAMEWORK_INSTALLATION_END_H_
#define FRAMEWORK_INSTALLATION_END_H_

#include <string>

#include "framework/install_data.h"

namespace tarvenix {

// What the framework does when the user ends a run that installed (the last
// page passed; in the graphical wizard, Done): writes the uninstaller archive
// "$INSTALL_PATH/Uninstaller/uninstaller.jar" from the running installer
// archive and everything the pages and the unpacker recorded. A run that did
// not unpack (data.install_success false) writes nothing and succeeds.
// False with *err naming the archive when it cannot be written: an
// installation that cannot be uninstalled is not reported as a success.
bool EndInstallation(const InstallData& data, std::string* err);

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALLATION_END_H_
