#ifndef FRAMEWORK_BASE_REGISTRY_CHANGES_H_
#define FRAMEWORK_BASE_REGISTRY_CHANGES_H_

#include <string>
#include <string_view>
#include <vector>

#include "framework/base/registry_handler.h"

namespace tarvenix {

// One change the installation made to the registry, kept for the uninstaller
// to take back: a key it created (that did not exist before), or a value it
// set. Taken back in the reverse order of making.
struct RegistryChange {
  enum class Kind { kKeyCreated, kValueSet };
  Kind kind = Kind::kValueSet;
  RegistryHandler::Root root = RegistryHandler::Root::kLocalMachine;
  std::string key;
  std::string name;  // kValueSet: the value's name, empty for the default value
  bool operator==(const RegistryChange&) const = default;
};

// The uninstaller archive's form: one line per change,
// "key<TAB>ROOT<TAB>KEY" or "value<TAB>ROOT<TAB>KEY<TAB>NAME", ROOT being
// HKCR, HKCU, HKLM, HKU or HKCC; "%", tab, carriage return and line feed in a
// key or name written as %25, %09, %0D and %0A.
std::string EncodeRegistryChanges(const std::vector<RegistryChange>& changes);
// Fails on a line of another form, naming `source` and the line's number.
bool DecodeRegistryChanges(std::string_view text, std::string_view source,
                           std::vector<RegistryChange>* out, std::string* err);

}  // namespace tarvenix

#endif  // FRAMEWORK_BASE_REGISTRY_CHANGES_H_
