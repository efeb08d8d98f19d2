#include "runtime/runtime_registrations.h"

#include <memory>

namespace tarvenix {

void RegisterRuntimeListeners(ListenerFactory* factory, InstallCheckerState* state,
                              InstallChecker::Options options) {
  factory->Register(kInstallCheckerClassName, [state, options](InstallerContext& context) {
    return std::make_unique<InstallChecker>(context, *state, options);
  });
}

}  // namespace tarvenix
