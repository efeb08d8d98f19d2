#ifndef PANELS_UNINSTALL_REGISTRY_ENTRY_H_
#define PANELS_UNINSTALL_REGISTRY_ENTRY_H_

// The product's entry in the Windows list of installed programs, as the
// installation-path page settles it: which name the entry gets, and the
// uninstall command that entry runs.

#include <string>

#include "framework/base/logger.h"
#include "framework/base/registry_handler.h"
#include "framework/install/installer_context.h"

namespace tarvenix {

class InstallCheckerState;

inline constexpr char kUninstallListKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr char kUninstallStringValue[] = "UninstallString";
inline constexpr char kUninstallNameVariable[] = "UNINSTALL_NAME";

// The hive of the product's entries: this user's for a per-user
// installation, the machine's otherwise.
RegistryHandler::Root UninstallHive(bool for_current_user);

// The first of `product`, `product`(1), `product`(2), ... whose entry in the
// current hive has no UninstallString, or one that contains
// `install_path`: a free name, or the one an earlier installation into the
// same directory used. Other installations of the product elsewhere keep
// their entries.
std::string ChooseUninstallName(RegistryHandler& registry, const std::string& product,
                                const std::string& install_path);

// After an accepted installation directory on Windows: points `registry` at
// UninstallHive and makes ChooseUninstallName's answer the handler's
// uninstall name and the variable UNINSTALL_NAME. Nothing elsewhere, nor
// without a registry.
void UpdateRegistryUninstall(const std::string& install_path, InstallData& data,
                             RegistryHandler* registry, bool for_current_user);

// The uninstall command of an UninstallString that starts the uninstaller
// archive with "-jar": what follows " -jar ", with "uninstaller.jar" turned
// into "uninstall.bat" (per-user) or "admin_uninstall.bat" (machine), so
// that the entry runs the uninstaller's own script. A string without
// " -jar " is already rewritten and comes back unchanged.
std::string RewrittenUninstallString(const std::string& value, bool for_current_user);

// At installer exit on Windows: rewrites the UninstallString of the entry
// named by the handler's uninstall name (RewrittenUninstallString). A
// missing entry or a failed write is only logged.
void UpdateRegistry(RegistryHandler& registry, bool for_current_user, Logger& logger);

// For the forms of the path page that own the exit clean-up: on Windows with
// a registry, points it at the hive of the installation kind `state` tells
// (none: machine) and registers UpdateRegistry with the housekeeper.
void RegisterUninstallEntryCleanup(InstallerContext& context, const InstallCheckerState* state);

}  // namespace tarvenix

#endif  // PANELS_UNINSTALL_REGISTRY_ENTRY_H_
