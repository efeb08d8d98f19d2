/*
 * Turns the installer listener entries of the custom data into live objects. Creators are stored
 * in a map under class names, and CreateInstallerListeners walks the records in order, drops those
 * of another type or bound to another system, and asks the factory for the rest. A creator must be
 * registered before that walk, since an unknown name ends it with an error.
 */
#include "framework/listener_factory.h"

#include "framework/unpacker_os_match.h"

namespace tarvenix {

void ListenerFactory::Register(std::string class_name, Create create) {
  // Registering a name twice replaces the earlier creator.
  factories_[std::move(class_name)] = std::move(create);
}

bool ListenerFactory::Knows(const std::string& class_name) const {
  return factories_.count(class_name) != 0;
}

std::unique_ptr<InstallerListener> ListenerFactory::Make(const std::string& class_name,
                                                         InstallerContext& context) const {
  auto it = factories_.find(class_name);
  if (it == factories_.end()) return nullptr;
  return it->second(context);
}

bool CreateInstallerListeners(const std::vector<CustomDataRecord>& custom_data,
                              const ListenerFactory& factory, InstallerContext& context,
                              std::vector<std::unique_ptr<InstallerListener>>* out,
                              std::string* err) {
  out->clear();
  for (const CustomDataRecord& entry : custom_data) {
    if (entry.type != kCustomDataInstallerListener || !entry.listener_name) continue;
    if (entry.os_constraints &&
        !OsConstraintsMatch(*entry.os_constraints, context.data->properties)) {
      context.logger->Fine("Installer listener " + *entry.listener_name +
                           " does not apply to this system");
      continue;
    }
    std::unique_ptr<InstallerListener> listener = factory.Make(*entry.listener_name, context);
    if (!listener) {
      *err = "Unknown installer listener: " + *entry.listener_name;
      // Listeners created before the failure stay in *out beside the false result.
      return false;
    }
    context.logger->Fine("Installer listener " + *entry.listener_name + " created");
    out->push_back(std::move(listener));
  }
  return true;
}

}  // namespace tarvenix
