#ifndef ARCHIVE_DYNAMIC_VARIABLE_RECORD_H_
#define ARCHIVE_DYNAMIC_VARIABLE_RECORD_H_

// The dynamic variables, resource "dynvariables": a java.util.ArrayList of
//
//   com.izforge.izpack.core.data.DynamicVariableImpl
//       serial -7985397187206803090  flags 0x02; fields in stream order:
//       Z autounset, Z checkonce, Z ignorefailure, L conditionid (String),
//       L filters (java.util.List), L name (String),
//       L value (com.izforge.izpack.core.variable.PlainValue)
//   com.izforge.izpack.core.variable.PlainValue
//       serial -8081979859867523421  flags 0x02; L value (String)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/java_object.h"
#include "archive/java_record_support.h"

namespace tarvenix {

inline constexpr std::string_view kDynamicVariablesResourceName = "dynvariables";
inline constexpr std::string_view kDynamicVariableClassName =
    "com.izforge.izpack.core.data.DynamicVariableImpl";
inline constexpr int64_t kDynamicVariableSerialVersion = -7985397187206803090;
inline constexpr std::string_view kPlainValueClassName =
    "com.izforge.izpack.core.variable.PlainValue";
inline constexpr int64_t kPlainValueSerialVersion = -8081979859867523421;

struct PlainValueRecord {
  std::optional<std::string> value;

  bool operator==(const PlainValueRecord&) const = default;
};

struct DynamicVariableRecord {
  bool autounset = false;
  bool checkonce = false;
  bool ignorefailure = false;
  std::optional<std::string> conditionid;
  JavaOpaque filters;  // a list, or null
  std::optional<std::string> name;
  // nullopt: the field is null. Values of other classes are not supported.
  std::optional<PlainValueRecord> value;

  bool operator==(const DynamicVariableRecord&) const = default;
};

const JavaClassDescPtr& DynamicVariableClassDesc();
const JavaClassDescPtr& PlainValueClassDesc();

bool EncodeDynamicVariables(const std::vector<DynamicVariableRecord>& variables, std::string* out,
                            std::string* err);
bool DecodeDynamicVariables(std::string_view data, std::vector<DynamicVariableRecord>* out,
                            std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_DYNAMIC_VARIABLE_RECORD_H_
