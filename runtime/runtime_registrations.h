#ifndef RUNTIME_RUNTIME_REGISTRATIONS_H_
#define RUNTIME_RUNTIME_REGISTRATIONS_H_

#include <memory>

#include "framework/base/dynamic_variables.h"
#include "framework/install/listener_factory.h"
#include "framework/uninstall/uninstaller_listener_factory.h"
#include "runtime/install_checker.h"
#include "runtime/install_checker_state.h"
#include "runtime/shell32.h"
#include "runtime/uninstall_checker.h"

namespace tarvenix {

// Registers the maker's installer listeners with the framework: the class
// names of InstallChecker and InstallCheckerScoutrel make an InstallChecker
// over `state` with the product's profile, and the framework's registry
// listener decides its conditions by InstallModeConditions over `state`.
// `state` and `options` must outlive every listener made.
void RegisterRuntimeListeners(ListenerFactory* factory, InstallCheckerState* state,
                              InstallChecker::Options options = {});

// The condition the registry definitions' groups name:
// "installForCurrentUser" is the install mode that the installation listener
// settled in `state` (read when decided, after the start-up); any other id is
// one of the framework's built-in conditions. `state` must outlive it.
inline constexpr const char* kInstallForCurrentUserCondition = "installForCurrentUser";
ConditionEvaluator InstallModeConditions(const InstallCheckerState& state,
                                         const SystemProperties& properties);

// Registers the maker's uninstallation listeners: the class names of
// UninstallChecker and UninstallCheckerScoutrel make an UninstallChecker with
// `options` and the product's profile; without an association notice of
// their own, with the shell notice over the running uninstaller archive
// (association_notice.h) through `notify_library` (null: the system's
// dynamic loader).
void RegisterRuntimeUninstallerListeners(
    UninstallerListenerFactory* factory, UninstallChecker::Options options = {},
    std::shared_ptr<NativeNotifyLibrary> notify_library = nullptr);

}  // namespace tarvenix

#endif  // RUNTIME_RUNTIME_REGISTRATIONS_H_
