/*
 * Keeps a tree of keys for each root and walks it one backslash-separated part at a time. Maps are
 * indexed by lower-case name, with the written spelling stored beside it, which makes lookups
 * blind to case while listings keep the original form. The public methods take mutex_ and then use
 * Find or Create, which do not lock. SetRoot chooses the tree for later calls from every thread;
 * CreateKey alone names its own root.
 */
#include "framework/base/in_memory_registry_handler.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace tarvenix {
namespace {

std::string Lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF, which a plain char could hold.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Empty parts are dropped, so "\A\\B\" gives "A" and "B". An empty key gives no parts and thus
// stands for the root itself.
std::vector<std::string> Components(const std::string& key) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : key) {
    if (c == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

void InMemoryRegistryHandler::SetRoot(Root root) {
  std::lock_guard lock(mutex_);
  root_ = root;
}

RegistryHandler::Root InMemoryRegistryHandler::GetRoot() const {
  std::lock_guard lock(mutex_);
  return root_;
}

// The caller must hold mutex_ and use the pointer only while it does. Indexing roots_ adds an
// empty root on first use, so an empty key is always found; missing subkeys are not created.
InMemoryRegistryHandler::Key* InMemoryRegistryHandler::Find(const std::string& key) {
  Key* node = &roots_[root_];
  for (const std::string& part : Components(key)) {
    auto it = node->subkeys.find(Lower(part));
    if (it == node->subkeys.end()) return nullptr;
    node = &it->second;
  }
  return node;
}

InMemoryRegistryHandler::Key* InMemoryRegistryHandler::Create(Root root, const std::string& key) {
  Key* node = &roots_[root];
  for (const std::string& part : Components(key)) {
    Key& child = node->subkeys[Lower(part)];
    // Parts are never empty, so an empty name means the child was just made. Creating "Software"
    // and later "SOFTWARE" keeps "Software".
    if (child.name.empty()) child.name = part;
    node = &child;
  }
  return node;
}

bool InMemoryRegistryHandler::KeyExists(const std::string& key) {
  std::lock_guard lock(mutex_);
  return Find(key) != nullptr;
}

bool InMemoryRegistryHandler::GetSubkeys(const std::string& key, std::vector<std::string>* out,
                                         std::string* err) {
  std::lock_guard lock(mutex_);
  const Key* node = Find(key);
  if (node == nullptr) {
    *err = "registry key not found: " + key;
    return false;
  }
  // Cleared only once the key is found, so a failed call leaves the caller's list as it was.
  out->clear();
  // Lists direct children only, sorted by their lower-case names.
  for (const auto& [lower, child] : node->subkeys) out->push_back(child.name);
  return true;
}

std::optional<RegistryValue> InMemoryRegistryHandler::GetValue(const std::string& key,
                                                               const std::string& name,
                                                               std::string* err) {
  std::lock_guard lock(mutex_);
  const Key* node = Find(key);
  if (node == nullptr) {
    *err = "registry key not found: " + key;
    return std::nullopt;
  }
  auto it = node->values.find(Lower(name));
  if (it == node->values.end()) {
    *err = "registry value not found: " + key + "\\" + name;
    return std::nullopt;
  }
  return it->second.second;
}

bool InMemoryRegistryHandler::DeleteValue(const std::string& key, const std::string& name,
                                          std::string* err) {
  std::lock_guard lock(mutex_);
  Key* node = Find(key);
  if (node == nullptr) {
    *err = "registry key not found: " + key;
    return false;
  }
  if (node->values.erase(Lower(name)) == 0) {
    *err = "registry value not found: " + key + "\\" + name;
    return false;
  }
  return true;
}

bool InMemoryRegistryHandler::SetValue(const std::string& key, const std::string& name,
                                       const RegistryValue& value, std::string* /*err*/) {
  std::lock_guard lock(mutex_);
  // Creates the key and its parents if needed. The whole pair is replaced, so a later write also
  // changes the stored spelling of the value's name, unlike that of a key.
  Create(root_, key)->values[Lower(name)] = {name, value};
  return true;
}

bool InMemoryRegistryHandler::DeleteKey(const std::string& key, std::string* err) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> parts = Components(key);
  if (parts.empty()) {
    *err = "cannot delete a registry root";
    return false;
  }
  std::string leaf = Lower(parts.back());
  // The walk stops at the parent because the erase has to be done in the parent's map.
  parts.pop_back();
  Key* parent = &roots_[root_];
  for (const std::string& part : parts) {
    auto it = parent->subkeys.find(Lower(part));
    if (it == parent->subkeys.end()) {
      *err = "registry key not found: " + key;
      return false;
    }
    parent = &it->second;
  }
  auto it = parent->subkeys.find(leaf);
  if (it == parent->subkeys.end()) {
    *err = "registry key not found: " + key;
    return false;
  }
  // Only subkeys block deletion; any values the key holds go with it.
  if (!it->second.subkeys.empty()) {
    *err = "registry key has subkeys: " + key;
    return false;
  }
  parent->subkeys.erase(it);
  return true;
}

void InMemoryRegistryHandler::SetUninstallName(const std::string& name) {
  std::lock_guard lock(mutex_);
  uninstall_name_ = name;
}

std::string InMemoryRegistryHandler::GetUninstallName() const {
  std::lock_guard lock(mutex_);
  return uninstall_name_;
}

void InMemoryRegistryHandler::CreateKey(Root root, const std::string& key) {
  std::lock_guard lock(mutex_);
  Create(root, key);
}

}  // namespace tarvenix
