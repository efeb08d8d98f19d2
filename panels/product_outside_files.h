#ifndef PANELS_PRODUCT_OUTSIDE_FILES_H_
#define PANELS_PRODUCT_OUTSIDE_FILES_H_

#include <string>
#include <vector>

#include "framework/base/system_properties.h"
#include "framework/install/installer_context.h"

namespace tarvenix {

// The files that the payload's programs write outside the installation
// directory while the product is unpacked: the menu entry (the desktop-entry
// script) and the marker of the bridge plug-in's self-installation,
// <user.home>/.tarvenix-bridge/installed. Empty without a home directory or
// off Linux.
std::vector<std::string> ProductOutsideFiles(const SystemProperties& properties);

// Hands those files to the run's rollback (when it has one), so that an
// installation that does not complete leaves them as it found them.
void WatchProductOutsideFiles(InstallerContext& context);

}  // namespace tarvenix

#endif  // PANELS_PRODUCT_OUTSIDE_FILES_H_
