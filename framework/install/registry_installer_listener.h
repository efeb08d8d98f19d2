#ifndef FRAMEWORK_INSTALL_REGISTRY_INSTALLER_LISTENER_H_
#define FRAMEWORK_INSTALL_REGISTRY_INSTALLER_LISTENER_H_

#include <optional>
#include <string>
#include <vector>

#include "archive/registry_definitions.h"
#include "framework/base/dynamic_variables.h"
#include "framework/install/installer_context.h"
#include "framework/install/listener_factory.h"
#include "framework/unpack/installer_listener.h"

namespace tarvenix {

inline constexpr const char* kRegistryInstallerListenerClassName =
    "com.izforge.izpack.event.RegistryInstallerListener";
inline constexpr const char* kRegistrySpecResource = "RegistrySpec.xml";

// The framework's registry listener of the installation, which the listener
// list binds to Windows. It writes the values of the registry definitions
// (archive/registry_definitions.h) through the run's registry handler and
// records each change for the uninstaller to take back.
//
// Initialise reads and checks the definitions: malformed ones fail the
// start, naming the resource; none at all means nothing to write.
// AfterPacks, once everything is unpacked: a group of the definitions
// applies when a pack of its name was installed and its condition holds
// (decided by `conditions`; "!" negates; a condition that cannot be decided
// leaves the group out with a warning). Each value of an applying group is
// written under its root with installer variables replaced in its key, name
// and text; the keys it creates and the value are recorded
// (UninstallData::AddRegistryChange), except a value that replaces an earlier
// one of the same name marked "saveprevious": the uninstaller leaves that one
// alone rather than remove what was there before. A value that cannot be
// written fails the installation. Before the first value, an unset
// UNINSTALL_NAME becomes the handler's uninstall name, or else APP_NAME, and
// the handler's uninstall name in turn.
// The handler's root is the same afterwards as before. Without a registry
// handler (any system but Windows) nothing is written.
class RegistryInstallerListener : public InstallerListener {
 public:
  // `context` must outlive the listener.
  RegistryInstallerListener(InstallerContext& context, ConditionEvaluator conditions);

  bool Initialise(std::string* err) override;
  bool IsFileListener() override { return false; }
  bool AfterPacks(const std::vector<PackRecord>& packs, ProgressListener* progress,
                  std::string* err) override;

 private:
  bool Applies(const RegistryPack& group, const std::vector<PackRecord>& packs);
  bool Write(const RegistrySpecValue& value, std::string* err);
  void ChooseUninstallName();

  InstallerContext& context_;
  ConditionEvaluator conditions_;
  std::optional<RegistrySpec> spec_;
};

// Registers the listener under its class name, its conditions decided by
// `conditions`.
void RegisterRegistryInstallerListener(ListenerFactory* factory, ConditionEvaluator conditions);

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_REGISTRY_INSTALLER_LISTENER_H_
