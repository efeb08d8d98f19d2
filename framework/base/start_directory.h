#ifndef FRAMEWORK_BASE_START_DIRECTORY_H_
#define FRAMEWORK_BASE_START_DIRECTORY_H_

#include <string>

namespace tarvenix {

// The launcher moves to the installer file's own directory before the runtime
// starts, so the working directory of the engine is seldom where the user
// typed the command. The launcher leaves the directory it was started from in
// this environment variable; the runtime and the bootstrap pass it on.
inline constexpr char kStartDirectoryEnv[] = "TARVENIX_START_DIR";

// The directory the user started the installer from: kStartDirectoryEnv when
// it holds an absolute path, otherwise the working directory (the engine
// started directly, without the launcher).
std::string StartDirectory();

// A path the user named: a relative one is taken from StartDirectory(); an
// absolute or empty one is returned as it is. Nothing else is changed, so a
// file reached through a symbolic link stays the one the user meant.
std::string FromStartDirectory(const std::string& path);

}  // namespace tarvenix

#endif  // FRAMEWORK_BASE_START_DIRECTORY_H_
