#ifndef FRAMEWORK_UNINSTALL_UNINSTALLER_LISTENER_FACTORY_H_
#define FRAMEWORK_UNINSTALL_UNINSTALLER_LISTENER_FACTORY_H_

#include <memory>
#include <string>
#include <vector>

#include "archive/custom_data_record.h"
#include "framework/base/class_name_factory.h"
#include "framework/uninstall/uninstaller_context.h"
#include "framework/uninstall/uninstaller_listener.h"

namespace tarvenix {

// Makes uninstallation listeners by the class names that the uninstaller
// archive's "uninstallerListeners" entry lists
// ("com.bv.lumivane.install.UninstallChecker").
class UninstallerListenerFactory
    : public ClassNameFactory<UninstallerListener, UninstallerContext> {};

// Makes the uninstallation listeners (type 1) of `records` whose system
// constraints match *context.properties (none or an empty list: every
// system), in list order. One that applies here but is not registered fails
// with "Unknown uninstaller listener: <class>": deleting without it could
// remove what it exists to protect.
bool CreateUninstallerListeners(const std::vector<CustomDataRecord>& records,
                                const UninstallerListenerFactory& factory,
                                UninstallerContext& context,
                                std::vector<std::unique_ptr<UninstallerListener>>* out,
                                std::string* err);

}  // namespace tarvenix

#endif  // FRAMEWORK_UNINSTALL_UNINSTALLER_LISTENER_FACTORY_H_
