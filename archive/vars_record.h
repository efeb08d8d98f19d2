#ifndef ARCHIVE_VARS_RECORD_H_
#define ARCHIVE_VARS_RECORD_H_

// The installer's stored variables, resource "vars": one java.util.Properties
// (Hashtable layout, defaults null; see archive/collections.h) whose keys and
// values are strings.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvenix {

inline constexpr std::string_view kVarsResourceName = "vars";

struct VarsRecord {
  // In stream order. Decoding keeps the stream's order, which for a table
  // written by a JDK follows its hashing, not the order of definition.
  std::vector<std::pair<std::string, std::string>> entries;

  bool operator==(const VarsRecord&) const = default;
};

// Fails on a repeated name.
bool EncodeVars(const VarsRecord& vars, std::string* out, std::string* err);
// Fails on a repeated name, a non-string key or value, or non-null defaults.
bool DecodeVars(std::string_view data, VarsRecord* out, std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_VARS_RECORD_H_
