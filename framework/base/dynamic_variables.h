#ifndef FRAMEWORK_BASE_DYNAMIC_VARIABLES_H_
#define FRAMEWORK_BASE_DYNAMIC_VARIABLES_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/dynamic_variable_record.h"
#include "framework/base/logger.h"
#include "framework/base/system_properties.h"
#include "framework/base/variables.h"

namespace tarvenix {

// Decides the named condition `id`: its value, or nullopt with *err when it
// cannot be decided (an unknown id, say).
using ConditionEvaluator =
    std::function<std::optional<bool>(const std::string& id, std::string* err)>;

// The framework's built-in conditions, decided from the runtime properties:
// "izpack.windowsinstall", "izpack.linuxinstall", "izpack.macinstall". The
// installer defines no conditions of its own; any other id is unknown.
ConditionEvaluator BuiltInConditions(const SystemProperties& properties);

// The dynamic variables of resource "dynvariables", refreshed whenever the
// installer moves from one page to another and when a page is validated.
//
// One refresh, for each variable in list order:
//  - checkonce and already set by an earlier refresh: left alone, so that a
//    value a page stored since survives;
//  - its condition (none: always true) is decided; when it fails, autounset
//    removes the variable and nothing else happens;
//  - otherwise the variable is set to its value with installer variables
//    replaced.
// An evaluation that fails (unknown condition, no value, filters this
// installer cannot apply) is an error; with ignorefailure it only counts as no
// value and is logged "Error evaluating dynamic variable '<name>': <error>".
// Not thread-safe: refreshes happen on the thread that switches pages.
class DynamicVariables {
 public:
  DynamicVariables() = default;
  DynamicVariables(std::vector<DynamicVariableRecord> records, ConditionEvaluator conditions);

  // false with *err at the first failure of a variable without ignorefailure.
  bool Refresh(Variables& variables, Logger& logger, std::string* err);

  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    DynamicVariableRecord record;
    bool checked = false;
  };
  bool Evaluate(const Entry& entry, const Variables& variables, bool* holds,
                std::optional<std::string>* value, std::string* err) const;

  std::vector<Entry> entries_;
  ConditionEvaluator conditions_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_BASE_DYNAMIC_VARIABLES_H_
