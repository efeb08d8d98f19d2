#ifndef RUNTIME_RUNTIME_REGISTRATIONS_H_
#define RUNTIME_RUNTIME_REGISTRATIONS_H_

#include "framework/install/listener_factory.h"
#include "framework/uninstall/uninstaller_listener_factory.h"
#include "runtime/install_checker.h"
#include "runtime/install_checker_state.h"
#include "runtime/uninstall_checker.h"

namespace tarvenix {

// Registers the maker's installer listeners with the framework: the class
// name of InstallChecker makes an InstallChecker over `state`. `state` and
// `options` must outlive every listener made.
void RegisterRuntimeListeners(ListenerFactory* factory, InstallCheckerState* state,
                              InstallChecker::Options options = {});

// Registers the maker's uninstallation listeners: the class name of
// UninstallChecker makes an UninstallChecker with `options`.
void RegisterRuntimeUninstallerListeners(UninstallerListenerFactory* factory,
                                         UninstallChecker::Options options = {});

}  // namespace tarvenix

#endif  // RUNTIME_RUNTIME_REGISTRATIONS_H_
