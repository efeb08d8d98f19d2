#ifndef PANELS_SHORTCUT_RIGHTS_PROBE_H_
#define PANELS_SHORTCUT_RIGHTS_PROBE_H_

// Whether this user may make shortcuts for every user of the machine, as the
// graphical shortcut page asks when the wizard is built.

#include <string>

#include "common/file_system.h"
#include "framework/base/logger.h"
#include "framework/base/system_properties.h"

namespace tarvenix {

// The menu folder of every user on Linux.
inline constexpr char kAllUsersApplicationsFolder[] = "/usr/share/applications";

// Whether a file can be created in `folder`: a fresh "shortcut<random>.tmp"
// is created there and removed again at once.
bool CanCreateFileIn(const std::string& folder, FileSystem& fs);

// On Linux, probes `folder` (CanCreateFileIn) and logs "allUsers.setEnabled(),
// am I root?: true" (or false) at information level; returns the answer.
// Other systems make no probe and give false: this build makes no shortcuts
// there.
bool ProbeAllUsersShortcuts(const SystemProperties& properties, Logger& logger, FileSystem& fs,
                            const std::string& folder = kAllUsersApplicationsFolder);

}  // namespace tarvenix

#endif  // PANELS_SHORTCUT_RIGHTS_PROBE_H_
