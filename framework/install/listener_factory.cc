/*
 * Passes the context's properties and logger, with the custom data type that selects installer
 * listeners, to the shared CreateListenersOfType and returns its result unchanged.
 */
#include "framework/install/listener_factory.h"

namespace tarvenix {

bool CreateInstallerListeners(const std::vector<CustomDataRecord>& custom_data,
                              const ListenerFactory& factory, InstallerContext& context,
                              std::vector<std::unique_ptr<InstallerListener>>* out,
                              std::string* err) {
  return CreateListenersOfType(custom_data, kCustomDataInstallerListener, "installer", factory,
                               context, context.data->properties, *context.logger, out, err);
}

}  // namespace tarvenix
