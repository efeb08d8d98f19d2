#include "framework/uninstall/uninstaller_listener_factory.h"

namespace tarvenix {

bool CreateUninstallerListeners(const std::vector<CustomDataRecord>& records,
                                const UninstallerListenerFactory& factory,
                                UninstallerContext& context,
                                std::vector<std::unique_ptr<UninstallerListener>>* out,
                                std::string* err) {
  return CreateListenersOfType(records, kCustomDataUninstallerListener, "uninstaller", factory,
                               context, *context.properties, *context.logger, out, err);
}

}  // namespace tarvenix
