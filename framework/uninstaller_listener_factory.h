#ifndef FRAMEWORK_UNINSTALLER_LISTENER_FACTORY_H_
#define FRAMEWORK_UNINSTALLER_LISTENER_FACTORY_H_

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/custom_data_record.h"
#include "framework/uninstaller_context.h"
#include "framework/uninstaller_listener.h"

namespace tarvenix {

// Makes uninstallation listeners by the class names that the uninstaller
// archive's "uninstallerListeners" entry lists
// ("com.bv.lumivane.install.UninstallChecker"). The maker's code registers
// its listeners at start; the framework knows none of them by itself.
class UninstallerListenerFactory {
 public:
  using Create = std::function<std::unique_ptr<UninstallerListener>(UninstallerContext& context)>;

  void Register(std::string class_name, Create create);
  bool Knows(const std::string& class_name) const;
  // Null when the class is not registered.
  std::unique_ptr<UninstallerListener> Make(const std::string& class_name,
                                            UninstallerContext& context) const;

 private:
  std::map<std::string, Create> factories_;
};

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

#endif  // FRAMEWORK_UNINSTALLER_LISTENER_FACTORY_H_
