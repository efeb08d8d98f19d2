/*
 * Ties class names to factories that build the listeners for both products. The registration
 * functions only store lambdas; a listener comes into being when the framework calls one with its
 * context. On the installing side the listeners share one InstallCheckerState, through which the
 * install mode reaches the registry conditions.
 */
#include "runtime/runtime_registrations.h"

#include <memory>

#include "framework/base/dynamic_variables.h"
#include "framework/install/registry_installer_listener.h"
#include "runtime/association_notice.h"
#include "runtime/dynamic_notify_library.h"

namespace tarvenix {

void RegisterRuntimeListeners(ListenerFactory* factory, InstallCheckerState* state,
                              InstallChecker::Options options) {
  // The lambda keeps its own copy of the options but only the pointer to the state.
  factory->Register(kInstallCheckerClassName, [state, options](InstallerContext& context) {
    return std::make_unique<InstallChecker>(context, *state, options, kTarvenixProfile);
  });
  factory->Register(kInstallCheckerScoutrelClassName, [state, options](InstallerContext& context) {
    return std::make_unique<InstallChecker>(context, *state, options, kScoutrelProfile);
  });
  factory->Register(kRegistryInstallerListenerClassName, [state](InstallerContext& context) {
    return std::make_unique<RegistryInstallerListener>(
        context, InstallModeConditions(*state, context.data->properties));
  });
}

ConditionEvaluator InstallModeConditions(const InstallCheckerState& state,
                                         const SystemProperties& properties) {
  ConditionEvaluator built_in = BuiltInConditions(properties);
  // The state is held by reference and asked at each evaluation, so a mode settled after this
  // evaluator was made still counts. Its own id is tested before the built-in ones.
  return [&state, built_in](const std::string& id, std::string* err) -> std::optional<bool> {
    if (id == kInstallForCurrentUserCondition) return state.install_for_current_user();
    return built_in(id, err);
  };
}

void RegisterRuntimeUninstallerListeners(UninstallerListenerFactory* factory,
                                         UninstallChecker::Options options,
                                         std::shared_ptr<NativeNotifyLibrary> notify_library) {
  // Made once, before the loop, so that the listeners of both products share one library object.
  if (!notify_library) notify_library = std::make_shared<DynamicNotifyLibrary>();
  for (const auto& [class_name, profile] :
       {std::pair{kUninstallCheckerClassName, &kTarvenixProfile},
        std::pair{kUninstallCheckerScoutrelClassName, &kScoutrelProfile}}) {
    // The init-capture copies the profile pointer out of the loop's temporary list, which is gone
    // by the time the factory runs; the profile itself has static storage.
    factory->Register(
        class_name, [options, notify_library, profile = profile](UninstallerContext& context) {
          // A fresh copy for each listener: the notice set below is tied to this context and must
          // not carry over to the next one.
          UninstallChecker::Options own = options;
          if (!own.association_notice) {
            own.association_notice = ShellAssociationNotice(context, notify_library);
          }
          return std::make_unique<UninstallChecker>(context, std::move(own), *profile);
        });
  }
}

}  // namespace tarvenix
