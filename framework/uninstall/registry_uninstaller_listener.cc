/*
 * Undoes the recorded registry changes once the files are gone. AfterDelete takes the handler and
 * the change list from the shared context and switches the handler's root for each change.
 */
#include "framework/uninstall/registry_uninstaller_listener.h"

#include <memory>

namespace tarvenix {

bool RegistryUninstallerListener::AfterDelete(std::vector<std::string>& /*files*/,
                                              ProgressListener* /*progress*/,
                                              std::string* /*err*/) {
  RegistryHandler* registry = context_.registry;
  const std::vector<RegistryChange>* changes = context_.registry_changes;
  if (registry == nullptr || changes == nullptr || changes->empty()) return true;
  const RegistryHandler::Root root = registry->GetRoot();
  // Backwards, a value goes before the key that holds it and a subkey before its parent; a key
  // that still has subkeys would not be deleted.
  for (auto it = changes->rbegin(); it != changes->rend(); ++it) {
    registry->SetRoot(it->root);
    // One local message per change: failures go to the log, and the caller's err stays untouched
    // because the result is true regardless.
    std::string err;
    bool done = it->kind == RegistryChange::Kind::kValueSet
                    ? registry->DeleteValue(it->key, it->name, &err)
                    : registry->DeleteKey(it->key, &err);
    if (!done) context_.logger->PassedOver(err);
  }
  registry->SetRoot(root);
  return true;
}

void RegisterRegistryUninstallerListener(UninstallerListenerFactory* factory) {
  factory->Register(kRegistryUninstallerListenerClassName, [](UninstallerContext& context) {
    return std::make_unique<RegistryUninstallerListener>(context);
  });
}

}  // namespace tarvenix
