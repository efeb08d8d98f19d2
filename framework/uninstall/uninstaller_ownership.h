#ifndef FRAMEWORK_UNINSTALL_UNINSTALLER_OWNERSHIP_H_
#define FRAMEWORK_UNINSTALL_UNINSTALLER_OWNERSHIP_H_

#include <string>

namespace tarvenix {

// The uninstaller archive's place inside the installation it removes.
inline constexpr char kUninstallerArchiveRelativePath[] = "Uninstaller/uninstaller.jar";

// Whether `install_path` (the installation log's first line, "." and ".."
// resolved by text as the deletion resolves them) is the installation that
// holds the running uninstaller archive `archive`: the file at
// <install_path>/Uninstaller/uninstaller.jar must be the very file `archive`
// names. A log carried into another archive, or an archive copied out of its
// installation, must never make a directory it does not belong to disappear.
// False with *err naming both when not.
bool UninstallerBelongsTo(const std::string& install_path, const std::string& archive,
                          std::string* err);

}  // namespace tarvenix

#endif  // FRAMEWORK_UNINSTALL_UNINSTALLER_OWNERSHIP_H_
