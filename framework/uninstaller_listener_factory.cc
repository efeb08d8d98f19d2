/*
 * Keeps a map from listener class names to creator functions and uses it to turn archive records
 * into live listeners. CreateUninstallerListeners filters the records by type, name and system,
 * then has Make look up and call the creator, so registrations must be complete before it runs.
 */
#include "framework/uninstaller_listener_factory.h"

#include "framework/unpacker_os_match.h"

namespace tarvenix {

void UninstallerListenerFactory::Register(std::string class_name, Create create) {
  // Assigning through the index lets a later registration under the same name replace the earlier
  // one.
  factories_[std::move(class_name)] = std::move(create);
}

bool UninstallerListenerFactory::Knows(const std::string& class_name) const {
  return factories_.count(class_name) != 0;
}

std::unique_ptr<UninstallerListener> UninstallerListenerFactory::Make(
    const std::string& class_name, UninstallerContext& context) const {
  auto it = factories_.find(class_name);
  if (it == factories_.end()) return nullptr;
  return it->second(context);
}

bool CreateUninstallerListeners(const std::vector<CustomDataRecord>& records,
                                const UninstallerListenerFactory& factory,
                                UninstallerContext& context,
                                std::vector<std::unique_ptr<UninstallerListener>>* out,
                                std::string* err) {
  out->clear();
  for (const CustomDataRecord& entry : records) {
    if (entry.type != kCustomDataUninstallerListener || !entry.listener_name) continue;
    // Checked before Make, so an unregistered listener meant for another system is skipped instead
    // of failing the run.
    if (entry.os_constraints && !OsConstraintsMatch(*entry.os_constraints, *context.properties)) {
      context.logger->Fine("Uninstaller listener " + *entry.listener_name +
                           " does not apply to this system");
      continue;
    }
    std::unique_ptr<UninstallerListener> listener = factory.Make(*entry.listener_name, context);
    // Listeners made for earlier records stay in *out on this failure.
    if (!listener) {
      *err = "Unknown uninstaller listener: " + *entry.listener_name;
      return false;
    }
    context.logger->Fine("Uninstaller listener " + *entry.listener_name + " created");
    out->push_back(std::move(listener));
  }
  return true;
}

}  // namespace tarvenix
