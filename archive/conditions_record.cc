/*
 * Moves three opaque collections in and out of Java object streams, one encode and decode pair for
 * each. Encoding builds the Java container and hands it to EncodeRecordStream under the resource's
 * name. Decoding runs the other way: DecodeRecordStream yields the content, whose container is
 * then unpacked. Elements travel as JavaOpaque in both directions, so nothing here looks inside
 * them. A decoder stops at the first step that fails and returns false.
 */
#include "archive/conditions_record.h"

#include "archive/collections.h"
#include "archive/java_record_support.h"

namespace tarvenix {

bool EncodeRules(const OpaqueEntries& rules, std::string* out, std::string* err) {
  JavaEntries entries;
  entries.reserve(rules.size());
  for (const auto& [key, value] : rules) {
    // Pairs keep the order of the vector, and a repeated key is passed on as it stands.
    entries.emplace_back(OpaqueToJava(key), OpaqueToJava(value));
  }
  return EncodeRecordStream(MakeHashMap(std::move(entries)), kRulesResourceName, out, err);
}

bool DecodeRules(std::string_view data, OpaqueEntries* out, std::string* err) {
  JavaRef content;
  if (!DecodeRecordStream(data, kRulesResourceName, &content, err)) return false;
  // A stream can decode well and still hold some other type, so the class is settled before
  // DecodeMap gets the content.
  if (!IsJavaObjectOf(content, kHashMapClassName)) {
    *err = std::string(kRulesResourceName) + ": expected a java.util.HashMap, found " +
           JavaTypeName(content);
    return false;
  }
  JavaEntries entries;
  if (!DecodeMap(content, &entries, err)) return FailWithContext(kRulesResourceName, err);
  // Cleared only after the whole map has decoded, so a failed call leaves the caller's entries as
  // they were.
  out->clear();
  for (auto& [key, value] : entries) {
    out->emplace_back(JavaOpaque{std::move(key)}, JavaOpaque{std::move(value)});
  }
  return true;
}

bool EncodeDynamicConditions(const std::vector<JavaOpaque>& conditions, std::string* out,
                             std::string* err) {
  return EncodeRecordStream(OpaqueListToJava(conditions), kDynamicConditionsResourceName, out, err);
}

bool DecodeDynamicConditions(std::string_view data, std::vector<JavaOpaque>* out,
                             std::string* err) {
  JavaRef content;
  if (!DecodeRecordStream(data, kDynamicConditionsResourceName, &content, err)) return false;
  RecordDecodeContext context(data.size());
  return OpaqueListFromJava(content, &context, kDynamicConditionsResourceName, out, err);
}

bool EncodeInstallerRequirements(const std::vector<JavaOpaque>& requirements, std::string* out,
                                 std::string* err) {
  return EncodeRecordStream(OpaqueListToJava(requirements), kInstallerRequirementsResourceName, out,
                            err);
}

bool DecodeInstallerRequirements(std::string_view data, std::vector<JavaOpaque>* out,
                                 std::string* err) {
  JavaRef content;
  if (!DecodeRecordStream(data, kInstallerRequirementsResourceName, &content, err)) return false;
  RecordDecodeContext context(data.size());
  return OpaqueListFromJava(content, &context, kInstallerRequirementsResourceName, out, err);
}

}  // namespace tarvenix
