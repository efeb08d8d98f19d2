/*
 * Converts the console preferences to and from a Java object stream, driven by one field table.
 * The table gives the class descriptor its declarations, writes the fields into the builder and
 * reads them back, so these three uses stay in step when a field changes.
 */
#include "archive/console_prefs_record.h"

#include "archive/java_record_support.h"
#include "archive/object_stream_format.h"
#include "archive/record_field_table.h"

namespace tarvenix {

namespace {

// Built on the first call. ConsolePrefsClassDesc can therefore use it while setting up its own
// static, with no dependence on initialization order.
const RecordFieldTable<ConsolePrefsRecord>& ConsolePrefsFields() {
  static const RecordFieldTable<ConsolePrefsRecord> fields = {
      BoolField("enableConsoleReader", &ConsolePrefsRecord::enable_console_reader),
  };
  return fields;
}

}  // namespace

const JavaClassDescPtr& ConsolePrefsClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(std::string(kConsolePrefsClassName), kConsolePrefsSerialVersion,
                    kScSerializable, ConsolePrefsFields().Declarations());
  return desc;
}

bool EncodeConsolePrefs(const ConsolePrefsRecord& prefs, std::string* out, std::string* err) {
  JavaObjectBuilder builder(ConsolePrefsClassDesc());
  ConsolePrefsFields().Write(prefs, &builder);
  return EncodeRecordStream(builder.Build(), kConsolePrefsResourceName, out, err);
}

bool DecodeConsolePrefs(std::string_view data, ConsolePrefsRecord* out, std::string* err) {
  JavaRef content;
  if (!DecodeRecordStream(data, kConsolePrefsResourceName, &content, err)) return false;
  const JavaObject* object =
      ExpectJavaObject(content, *ConsolePrefsClassDesc(), kConsolePrefsResourceName, err);
  if (object == nullptr) return false;
  RecordDecodeContext context(data.size());
  // Read works directly on *out, so the caller should rely on its contents only after a true
  // return.
  if (!ConsolePrefsFields().Read(JavaFieldReader(*object, &context), out, err)) {
    return FailWithContext(kConsolePrefsResourceName, err);
  }
  return true;
}

}  // namespace tarvenix
