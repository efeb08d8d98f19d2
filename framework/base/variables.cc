/*
 * Guards one map of named values with a mutex that each method holds until it returns. Single
 * calls are therefore atomic, but a Get() followed by a Set() is not. Results are copies, so
 * callers keep no reference into the map.
 */
#include "framework/base/variables.h"

#include "archive/variable_substitution.h"

namespace tarvenix {

std::optional<std::string> Variables::Get(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void Variables::Set(const std::string& name, std::string value) {
  std::lock_guard lock(mutex_);
  values_[name] = std::move(value);
}

void Variables::Unset(const std::string& name) {
  std::lock_guard lock(mutex_);
  values_.erase(name);
}

bool Variables::Contains(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return values_.find(name) != values_.end();
}

std::string Variables::Replace(std::string_view text) const {
  // Holding the lock throughout keeps a concurrent Set() from changing values halfway through the
  // text.
  std::lock_guard lock(mutex_);
  return SubstituteVariables(text, MapVariableLookup(values_));
}

std::map<std::string, std::string, std::less<>> Variables::Snapshot() const {
  std::lock_guard lock(mutex_);
  return values_;
}

}  // namespace tarvenix
