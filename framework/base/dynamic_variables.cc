/*
 * Keeps the installer's dynamic variables up to date. Refresh walks the entries in list order, has
 * Evaluate decide the condition and compute the value, and then sets, unsets or leaves the
 * variable.
 */
#include "framework/base/dynamic_variables.h"

#include "archive/collections.h"

namespace tarvenix {

ConditionEvaluator BuiltInConditions(const SystemProperties& properties) {
  // The lambda holds its own copy of the properties, so it may outlive the caller's object.
  return [properties](const std::string& id, std::string* err) -> std::optional<bool> {
    if (id == "izpack.windowsinstall") return properties.IsWindows();
    if (id == "izpack.linuxinstall") return properties.IsLinux();
    if (id == "izpack.macinstall") return properties.IsMac();
    *err = "unknown condition '" + id + "'";
    return std::nullopt;
  };
}

DynamicVariables::DynamicVariables(std::vector<DynamicVariableRecord> records,
                                   ConditionEvaluator conditions)
    : conditions_(std::move(conditions)) {
  for (DynamicVariableRecord& record : records) entries_.push_back({std::move(record), false});
}

// A false return means an error. A condition that does not hold is a success with *holds false and
// *value left empty.
bool DynamicVariables::Evaluate(const Entry& entry, const Variables& variables, bool* holds,
                                std::optional<std::string>* value, std::string* err) const {
  const DynamicVariableRecord& r = entry.record;
  *holds = true;
  if (r.conditionid) {
    if (!conditions_) {
      *err = "unknown condition '" + *r.conditionid + "'";
      return false;
    }
    std::optional<bool> decided = conditions_(*r.conditionid, err);
    if (!decided) return false;
    *holds = *decided;
    if (!*holds) return true;
  }
  if (r.filters.ref) {
    std::vector<JavaRef> filters;
    if (!DecodeArrayList(r.filters.ref, &filters, err) || !filters.empty()) {
      // A list that decodes but is not empty leaves no error text, so one is supplied; a decoding
      // error keeps its own. An empty list passes.
      if (err->empty()) *err = "value filters are not supported";
      return false;
    }
  }
  if (!r.value || !r.value->value) {
    *err = "no value";
    return false;
  }
  *value = variables.Replace(*r.value->value);
  return true;
}

bool DynamicVariables::Refresh(Variables& variables, Logger& logger, std::string* err) {
  for (Entry& entry : entries_) {
    const DynamicVariableRecord& r = entry.record;
    if (!r.name || r.name->empty()) continue;
    // checked is set only after a value was stored, so an entry whose condition failed is tried
    // again on the next refresh.
    if (r.checkonce && entry.checked) continue;
    bool holds = true;
    std::optional<std::string> value;
    std::string why;
    if (!Evaluate(entry, variables, &holds, &value, &why)) {
      std::string message = "Error evaluating dynamic variable '" + *r.name + "': " + why;
      if (!r.ignorefailure) {
        *err = message;
        return false;
      }
      // The variable keeps its earlier value here; autounset applies only when the condition was
      // decided and does not hold.
      logger.Warning(message);
      continue;
    }
    if (!holds) {
      if (r.autounset) variables.Unset(*r.name);
      continue;
    }
    // Stored at once, so later entries in the same pass see the new value, while earlier ones used
    // the old one.
    variables.Set(*r.name, std::move(*value));
    entry.checked = true;
  }
  return true;
}

}  // namespace tarvenix
