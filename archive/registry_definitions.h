#ifndef ARCHIVE_REGISTRY_DEFINITIONS_H_
#define ARCHIVE_REGISTRY_DEFINITIONS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvenix {

// The registry definitions: Windows registry values written per pack.
//
// Document: root "registry"; children "pack" with the attributes "name" and
// "condition"; inside each pack "value" elements:
//   name          value name, empty (or absent) for the key's default value
//   keypath       key below the root, backslash-separated
//   root          "HKLM" or "HKCU"
//   string|dword  exactly one of them: the text, or a 32-bit number written in
//                 decimal or with "0x" in hexadecimal
//   saveprevious  "true" or "false" (absent: false)
// Texts are kept as written: installer variables in them ("$INSTALL_PATH") are
// for the writer to replace. Other elements are ignored.

enum class RegistryRoot { kLocalMachine, kCurrentUser };

struct RegistrySpecValue {
  enum class Kind { kString, kDword };

  std::string name;
  std::string key_path;
  RegistryRoot root = RegistryRoot::kLocalMachine;
  Kind kind = Kind::kString;
  std::string string_value;  // kind == kString
  uint32_t dword_value = 0;  // kind == kDword
  bool save_previous = false;
};

struct RegistryPack {
  std::string name;
  // As written: a condition id, negated by a leading "!"
  // ("installForCurrentUser", "!installForCurrentUser"); empty when absent.
  std::string condition;
  std::vector<RegistrySpecValue> values;  // document order
};

struct RegistrySpec {
  std::vector<RegistryPack> packs;  // document order
};

// Fails on malformed XML, another root element, a pack without a name, and a
// value without keypath, with another root, with neither or both of string
// and dword, with a dword that is not a 32-bit number or with a saveprevious
// that is not true/false; `name` names the resource in the message. *out is set
// only on success.
bool ParseRegistrySpec(std::string_view bytes, std::string_view name, RegistrySpec* out,
                       std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_REGISTRY_DEFINITIONS_H_
