#ifndef RUNTIME_RUNTIME_REGISTRATIONS_H_
#define RUNTIME_RUNTIME_REGISTRATIONS_H_

#include "framework/install/listener_factory.h"
#include "framework/uninstall/uninstaller_listener_factory.h"
#include "runtime/install_checker.h"
#include "runtime/install_checker_state.h"
#include "runtime/uninstall_checker.h"

namespace tarvenix {

// Registers the maker's installer listeners with the framework: the class
// names of InstallChecker and InstallCheckerScoutrel make an InstallChecker
// over `state` with the product's profile. `state` and
// `options` must outlive every listener made.
void RegisterRuntimeListeners(ListenerFactory* factory, InstallCheckerState* state,
                              InstallChecker::Options options = {});

// Registers the maker's uninstallation listeners: the class names of
// UninstallChecker and UninstallCheckerScoutrel make an UninstallChecker with
// `options` and the product's profile.
void RegisterRuntimeUninstallerListeners(UninstallerListenerFactory* factory,
                                         UninstallChecker::Options options = {});

}  // namespace tarvenix

#endif  // RUNTIME_RUNTIME_REGISTRATIONS_H_
