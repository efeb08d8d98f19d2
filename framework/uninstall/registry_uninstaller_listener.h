#ifndef FRAMEWORK_UNINSTALL_REGISTRY_UNINSTALLER_LISTENER_H_
#define FRAMEWORK_UNINSTALL_REGISTRY_UNINSTALLER_LISTENER_H_

#include <string>
#include <vector>

#include "framework/uninstall/uninstaller_context.h"
#include "framework/uninstall/uninstaller_listener.h"
#include "framework/uninstall/uninstaller_listener_factory.h"

namespace tarvenix {

inline constexpr const char* kRegistryUninstallerListenerClassName =
    "com.izforge.izpack.event.RegistryUninstallerListener";

// The framework's registry listener of the uninstallation, which the listener
// list binds to Windows: once the files are deleted (AfterDelete) it takes
// back what the installation recorded of the registry
// (UninstallerContext::registry_changes), last change first: each value it
// set is deleted, then each key it created. A change already gone (another
// listener removed the key first) or a key that others filled meanwhile is
// logged and passed over; the uninstallation goes on. The handler's root is
// the same afterwards as before. Without a registry handler nothing happens.
class RegistryUninstallerListener : public UninstallerListener {
 public:
  // `context` must outlive the listener.
  explicit RegistryUninstallerListener(UninstallerContext& context) : context_(context) {}

  bool Initialise(std::string* /*err*/) override { return true; }
  bool IsFileListener() override { return false; }
  bool BeforeDelete(std::vector<std::string>& /*files*/, ProgressListener* /*progress*/,
                    std::string* /*err*/) override {
    return true;
  }
  bool BeforeDeleteFile(const std::string&, std::string*) override { return true; }
  bool AfterDeleteFile(const std::string&, std::string*) override { return true; }
  bool AfterDelete(std::vector<std::string>& files, ProgressListener* progress,
                   std::string* err) override;

 private:
  UninstallerContext& context_;
};

void RegisterRegistryUninstallerListener(UninstallerListenerFactory* factory);

}  // namespace tarvenix

#endif  // FRAMEWORK_UNINSTALL_REGISTRY_UNINSTALLER_LISTENER_H_
