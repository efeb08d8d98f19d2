#ifndef FRAMEWORK_INSTALL_INSTALLER_VERSION_H_
#define FRAMEWORK_INSTALL_INSTALLER_VERSION_H_

#include <string>

namespace tarvenix {

// The version of the installer engine itself, whatever product it installs.
inline constexpr char kInstallerEngineVersion[] = "1.0.0";

// The lines -version prints: the product's name and version as the installer
// file at `archive_path` records them, then the engine's own version. False
// with *err naming the file when its information record cannot be read.
bool VersionLines(const std::string& archive_path, std::string* out, std::string* err);

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_INSTALLER_VERSION_H_
