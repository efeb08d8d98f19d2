#include "runtime/runtime_registrations.h"

#include <memory>

namespace tarvenix {

void RegisterRuntimeListeners(ListenerFactory* factory, InstallCheckerState* state,
                              InstallChecker::Options options) {
  factory->Register(kInstallCheckerClassName, [state, options](InstallerContext& context) {
    return std::make_unique<InstallChecker>(context, *state, options, kTarvenixProfile);
  });
  factory->Register(kInstallCheckerScoutrelClassName, [state, options](InstallerContext& context) {
    return std::make_unique<InstallChecker>(context, *state, options, kScoutrelProfile);
  });
}

void RegisterRuntimeUninstallerListeners(UninstallerListenerFactory* factory,
                                         UninstallChecker::Options options) {
  factory->Register(kUninstallCheckerClassName, [options](UninstallerContext& context) {
    return std::make_unique<UninstallChecker>(context, options, kTarvenixProfile);
  });
  factory->Register(kUninstallCheckerScoutrelClassName, [options](UninstallerContext& context) {
    return std::make_unique<UninstallChecker>(context, options, kScoutrelProfile);
  });
}

}  // namespace tarvenix
