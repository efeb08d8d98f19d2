/*
 * Turns the XML list of registry values into a RegistrySpec in one pass, stopping at the first
 * fault. ParseRegistrySpec walks the packs and hands each value element to ParseValue, which uses
 * ParseDword for numbers. ParseValue describes only the local problem; its caller puts the
 * resource and pack names in front. The result is built in a local variable and reaches the caller
 * only when the whole document has passed.
 */
#include "archive/registry_definitions.h"

#include <charconv>
#include <pugixml.hpp>

#include "archive/xml_resource.h"

namespace tarvenix {

namespace {

// The whole text must be consumed, so "12a" fails. from_chars into an unsigned type accepts no
// sign and no leading space, and reports 4294967296 as out of range.
bool ParseDword(std::string_view text, uint32_t* out) {
  int base = 10;
  // A bare "0x" keeps base 10: parsing stops after the 0, and the unread x makes it fail.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, *out, base);
  return ec == std::errc() && ptr == end;
}

bool ParseValue(const pugi::xml_node& node, RegistrySpecValue* value, std::string* problem) {
  value->name = node.attribute("name").value();
  const std::string where = "value '" + value->name + "'";
  const pugi::xml_attribute key_path = node.attribute("keypath");
  // Tests for presence, not content: an empty keypath attribute passes.
  if (!key_path) {
    *problem = where + " has no keypath";
    return false;
  }
  value->key_path = key_path.value();

  const std::string_view root = node.attribute("root").value();
  if (root == "HKLM") {
    value->root = RegistryRoot::kLocalMachine;
  } else if (root == "HKCU") {
    value->root = RegistryRoot::kCurrentUser;
  } else {
    *problem = where + ": root \"" + std::string(root) + "\" is not HKLM or HKCU";
    return false;
  }

  const pugi::xml_attribute string_value = node.attribute("string");
  const pugi::xml_attribute dword_value = node.attribute("dword");
  // Equal flags mean that both or neither attribute is there; an empty string attribute counts as
  // present.
  if (bool(string_value) == bool(dword_value)) {
    *problem = where + " needs exactly one of string and dword";
    return false;
  }
  if (string_value) {
    value->kind = RegistrySpecValue::Kind::kString;
    value->string_value = string_value.value();
  } else {
    value->kind = RegistrySpecValue::Kind::kDword;
    if (!ParseDword(dword_value.value(), &value->dword_value)) {
      *problem = where + ": dword \"" + dword_value.value() + "\" is not a 32-bit number";
      return false;
    }
  }

  // An absent attribute reads as empty text, so it and an empty one both mean false.
  const std::string_view save_previous = node.attribute("saveprevious").value();
  if (save_previous == "true") {
    value->save_previous = true;
  } else if (save_previous.empty() || save_previous == "false") {
    value->save_previous = false;
  } else {
    *problem = where + ": saveprevious \"" + std::string(save_previous) + "\" is not true or false";
    return false;
  }
  return true;
}

}  // namespace

bool ParseRegistrySpec(std::string_view bytes, std::string_view name, RegistrySpec* out,
                       std::string* err) {
  pugi::xml_document doc;
  if (!LoadXmlResource(bytes, name, pugi::encoding_auto, "malformed XML", &doc, err)) return false;
  const pugi::xml_node root = ExpectXmlRoot(doc, name, "registry", err);
  if (!root) return false;
  RegistrySpec spec;
  for (pugi::xml_node pack_node : root.children("pack")) {
    RegistryPack pack;
    pack.name = pack_node.attribute("name").value();
    if (pack.name.empty()) {
      if (err) *err = std::string(name) + ": pack without a name";
      return false;
    }
    pack.condition = pack_node.attribute("condition").value();
    for (pugi::xml_node value_node : pack_node.children("value")) {
      // Fresh for each element, so the member that the kind does not use keeps its default.
      RegistrySpecValue value;
      std::string problem;
      if (!ParseValue(value_node, &value, &problem)) {
        if (err) *err = std::string(name) + ": pack '" + pack.name + "': " + problem;
        return false;
      }
      pack.values.push_back(std::move(value));
    }
    spec.packs.push_back(std::move(pack));
  }
  *out = std::move(spec);
  return true;
}

}  // namespace tarvenix
