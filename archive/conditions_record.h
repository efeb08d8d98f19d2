#ifndef ARCHIVE_CONDITIONS_RECORD_H_
#define ARCHIVE_CONDITIONS_RECORD_H_

// Three collections that this installer leaves empty and that the engine
// carries without interpreting their elements:
//   "rules"                  java.util.HashMap from condition id to condition
//   "dynconditions"          java.util.ArrayList of dynamic conditions
//   "installerrequirements"  java.util.ArrayList of installer requirements

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/java_object.h"

namespace tarvenix {

inline constexpr std::string_view kRulesResourceName = "rules";
inline constexpr std::string_view kDynamicConditionsResourceName = "dynconditions";
inline constexpr std::string_view kInstallerRequirementsResourceName = "installerrequirements";

using OpaqueEntries = std::vector<std::pair<JavaOpaque, JavaOpaque>>;

bool EncodeRules(const OpaqueEntries& rules, std::string* out, std::string* err);
bool DecodeRules(std::string_view data, OpaqueEntries* out, std::string* err);

bool EncodeDynamicConditions(const std::vector<JavaOpaque>& conditions, std::string* out,
                             std::string* err);
bool DecodeDynamicConditions(std::string_view data, std::vector<JavaOpaque>* out, std::string* err);

bool EncodeInstallerRequirements(const std::vector<JavaOpaque>& requirements, std::string* out,
                                 std::string* err);
bool DecodeInstallerRequirements(std::string_view data, std::vector<JavaOpaque>* out,
                                 std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_CONDITIONS_RECORD_H_
