#ifndef FRAMEWORK_BASE_CLASS_NAME_FACTORY_H_
#define FRAMEWORK_BASE_CLASS_NAME_FACTORY_H_

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/custom_data_record.h"
#include "framework/base/logger.h"
#include "framework/base/system_properties.h"
#include "framework/base/unpacker_os_match.h"

namespace tarvenix {

// Makes `Product`s over a `Context` by the Java class names an installer
// archive lists. The maker's code registers its classes at start; the
// framework knows none of them by itself.
template <typename Product, typename Context>
class ClassNameFactory {
 public:
  using Create = std::function<std::unique_ptr<Product>(Context& context)>;

  void Register(std::string class_name, Create create) {
    factories_[std::move(class_name)] = std::move(create);
  }

  // Null when the class is not registered.
  std::unique_ptr<Product> Make(const std::string& class_name, Context& context) const {
    auto it = factories_.find(class_name);
    if (it == factories_.end()) return nullptr;
    return it->second(context);
  }

 private:
  std::map<std::string, Create> factories_;
};

// Makes the listeners of custom-data type `type` in `records` whose system
// constraints match `properties` (none or an empty list: every system), in
// list order. One that applies here but is not registered fails with
// "Unknown <kind> listener: <class>" (`kind`: "installer", "uninstaller"):
// its behaviour would silently be missing.
template <typename Product, typename Context>
bool CreateListenersOfType(const std::vector<CustomDataRecord>& records, int type,
                           const std::string& kind,
                           const ClassNameFactory<Product, Context>& factory, Context& context,
                           const SystemProperties& properties, Logger& logger,
                           std::vector<std::unique_ptr<Product>>* out, std::string* err) {
  std::string label = kind;
  if (!label.empty())
    label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
  out->clear();
  for (const CustomDataRecord& entry : records) {
    if (entry.type != type || !entry.listener_name) continue;
    if (entry.os_constraints && !OsConstraintsMatch(*entry.os_constraints, properties)) {
      logger.Fine(label + " listener " + *entry.listener_name + " does not apply to this system");
      continue;
    }
    std::unique_ptr<Product> listener = factory.Make(*entry.listener_name, context);
    if (!listener) {
      *err = "Unknown " + kind + " listener: " + *entry.listener_name;
      return false;
    }
    logger.Fine(label + " listener " + *entry.listener_name + " created");
    out->push_back(std::move(listener));
  }
  return true;
}

}  // namespace tarvenix

#endif  // FRAMEWORK_BASE_CLASS_NAME_FACTORY_H_
