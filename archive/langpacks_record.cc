/*
 * Converts a list of language codes to and from the bytes of a named object stream record. Both
 * directions pass through a Java list value, and decoding stops at the first step that fails.
 */
#include "archive/langpacks_record.h"

#include "archive/java_record_support.h"

namespace tarvenix {

bool EncodeLangpacks(const std::vector<std::string>& languages, std::string* out,
                     std::string* err) {
  return EncodeRecordStream(StringListToJava(languages), kLangpacksResourceName, out, err);
}

bool DecodeLangpacks(std::string_view data, std::vector<std::string>* out, std::string* err) {
  JavaRef content;
  if (!DecodeRecordStream(data, kLangpacksResourceName, &content, err)) return false;
  RecordDecodeContext context(data.size());
  return StringListFromJava(content, &context, kLangpacksResourceName, out, err);
}

}  // namespace tarvenix
