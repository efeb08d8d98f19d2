#ifndef FRAMEWORK_BASE_REGISTRY_HANDLER_H_
#define FRAMEWORK_BASE_REGISTRY_HANDLER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvenix {

// A value of the Windows registry.
struct RegistryValue {
  enum class Type { kString, kExpandString, kMultiString, kDword, kBinary };
  Type type = Type::kString;
  std::string text;                  // kString, kExpandString
  std::vector<std::string> strings;  // kMultiString
  uint32_t dword = 0;                // kDword
  std::string bytes;                 // kBinary

  static RegistryValue String(std::string s) {
    RegistryValue v;
    v.text = std::move(s);
    return v;
  }
  static RegistryValue Dword(uint32_t d) {
    RegistryValue v;
    v.type = Type::kDword;
    v.dword = d;
    return v;
  }
  bool operator==(const RegistryValue&) const = default;
};

// The Windows registry as the framework's registry handler offers it to the
// listeners and pages. There is one only on Windows; everywhere else callers
// get none (a null pointer) and skip their registry steps, so nothing
// Windows-specific is ever called on Linux. Tests use the in-memory one.
//
// Key paths are below the current root and use "\" between components
// ("SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Tarvenix"); names are
// compared without regard to case, as Windows does.
class RegistryHandler {
 public:
  enum class Root { kClassesRoot, kCurrentUser, kLocalMachine, kUsers, kCurrentConfig };

  virtual ~RegistryHandler() = default;

  virtual void SetRoot(Root root) = 0;
  virtual Root GetRoot() const = 0;
  virtual bool KeyExists(const std::string& key) = 0;
  // Names of the direct subkeys of `key`; false with *err when `key` is missing.
  virtual bool GetSubkeys(const std::string& key, std::vector<std::string>* out,
                          std::string* err) = 0;
  // nullopt with *err when the key or the value is missing.
  virtual std::optional<RegistryValue> GetValue(const std::string& key, const std::string& name,
                                                std::string* err) = 0;
  // Creates the key (and its parents) when missing.
  virtual bool SetValue(const std::string& key, const std::string& name, const RegistryValue& value,
                        std::string* err) = 0;
  // Deletes `key` with its values; fails when it has subkeys or is missing.
  virtual bool DeleteKey(const std::string& key, std::string* err) = 0;
  // Deletes one value of `key`; fails when the key or the value is missing.
  virtual bool DeleteValue(const std::string& key, const std::string& name, std::string* err) = 0;

  // The name of the product's entry under the system's uninstall list.
  virtual void SetUninstallName(const std::string& name) = 0;
  virtual std::string GetUninstallName() const = 0;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_BASE_REGISTRY_HANDLER_H_
