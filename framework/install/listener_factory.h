#ifndef FRAMEWORK_INSTALL_LISTENER_FACTORY_H_
#define FRAMEWORK_INSTALL_LISTENER_FACTORY_H_

#include <memory>
#include <string>
#include <vector>

#include "archive/custom_data_record.h"
#include "framework/base/class_name_factory.h"
#include "framework/install/installer_context.h"
#include "framework/unpack/installer_listener.h"

namespace tarvenix {

// Makes installer listeners by the class names that "customData" lists
// ("com.bv.lumivane.install.InstallChecker").
class ListenerFactory : public ClassNameFactory<InstallerListener, InstallerContext> {};

// Makes the installer listeners (type 0) of `custom_data` whose system
// constraints match context.data->properties (none or an empty list: every
// system), in list order. A listener that applies here but is not registered
// fails with "Unknown installer listener: <class>": its behaviour would
// silently be missing.
bool CreateInstallerListeners(const std::vector<CustomDataRecord>& custom_data,
                              const ListenerFactory& factory, InstallerContext& context,
                              std::vector<std::unique_ptr<InstallerListener>>* out,
                              std::string* err);

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_LISTENER_FACTORY_H_
