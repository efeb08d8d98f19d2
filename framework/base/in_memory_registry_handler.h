#ifndef FRAMEWORK_BASE_IN_MEMORY_REGISTRY_HANDLER_H_
#define FRAMEWORK_BASE_IN_MEMORY_REGISTRY_HANDLER_H_

#include <map>
#include <mutex>
#include <string>

#include "framework/base/registry_handler.h"

namespace tarvenix {

// A registry held in memory, one tree per root: the Windows registry for tests
// of the Windows branches on any system. Safe from several threads.
class InMemoryRegistryHandler : public RegistryHandler {
 public:
  void SetRoot(Root root) override;
  Root GetRoot() const override;
  bool KeyExists(const std::string& key) override;
  bool GetSubkeys(const std::string& key, std::vector<std::string>* out, std::string* err) override;
  std::optional<RegistryValue> GetValue(const std::string& key, const std::string& name,
                                        std::string* err) override;
  bool SetValue(const std::string& key, const std::string& name, const RegistryValue& value,
                std::string* err) override;
  bool DeleteKey(const std::string& key, std::string* err) override;
  bool DeleteValue(const std::string& key, const std::string& name, std::string* err) override;
  void SetUninstallName(const std::string& name) override;
  std::string GetUninstallName() const override;

  // Creates `key` and its parents under `root` without a value (test set-up).
  void CreateKey(Root root, const std::string& key);

 private:
  struct Key {
    std::string name;                    // as first written
    std::map<std::string, Key> subkeys;  // by lower-case name
    std::map<std::string, std::pair<std::string, RegistryValue>>
        values;  // lower-case -> (name, value)
  };
  Key* Find(const std::string& key);
  Key* Create(Root root, const std::string& key);

  mutable std::mutex mutex_;
  Root root_ = Root::kCurrentUser;
  std::map<Root, Key> roots_;
  std::string uninstall_name_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_BASE_IN_MEMORY_REGISTRY_HANDLER_H_
