/*
 * Converts the stored variables between a list of string pairs and a serialized
 * java.util.Properties. Encoding rejects repeated names before building the object; decoding reads
 * the stream, checks the object's class and only then extracts the pairs.
 */
#include "archive/vars_record.h"

#include "archive/collections.h"
#include "archive/java_record_support.h"

namespace tarvenix {

bool EncodeVars(const VarsRecord& vars, std::string* out, std::string* err) {
  if (!CheckUniqueKeys(vars.entries, kVarsResourceName, err)) return false;
  return EncodeRecordStream(MakeProperties(vars.entries), kVarsResourceName, out, err);
}

bool DecodeVars(std::string_view data, VarsRecord* out, std::string* err) {
  JavaRef content;
  if (!DecodeRecordStream(data, kVarsResourceName, &content, err)) return false;
  // Checked first so that another class is reported by its type name.
  if (!IsJavaObjectOf(content, kPropertiesClassName)) {
    *err = std::string(kVarsResourceName) + ": expected a java.util.Properties, found " +
           JavaTypeName(content);
    return false;
  }
  RecordDecodeContext context(data.size());
  return StringPairsFromJava(content, &context, kVarsResourceName, &out->entries, err);
}

}  // namespace tarvenix
