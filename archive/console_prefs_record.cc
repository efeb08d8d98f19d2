#include "archive/console_prefs_record.h"

#include "archive/java_record_support.h"
#include "archive/object_stream_format.h"

namespace tarvenix {

const JavaClassDescPtr& ConsolePrefsClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(std::string(kConsolePrefsClassName), kConsolePrefsSerialVersion,
                    kScSerializable, {PrimitiveField('Z', "enableConsoleReader")});
  return desc;
}

bool EncodeConsolePrefs(const ConsolePrefsRecord& prefs, std::string* out, std::string* err) {
  JavaRef object = JavaObjectBuilder(ConsolePrefsClassDesc())
                       .SetBool("enableConsoleReader", prefs.enable_console_reader)
                       .Build();
  return EncodeRecordStream(object, kConsolePrefsResourceName, out, err);
}

bool DecodeConsolePrefs(std::string_view data, ConsolePrefsRecord* out, std::string* err) {
  JavaRef content;
  if (!DecodeRecordStream(data, kConsolePrefsResourceName, &content, err)) return false;
  const JavaObject* object =
      ExpectJavaObject(content, *ConsolePrefsClassDesc(), kConsolePrefsResourceName, err);
  if (object == nullptr) return false;
  RecordDecodeContext context(data.size());
  if (!JavaFieldReader(*object, &context)
           .Bool("enableConsoleReader", &out->enable_console_reader, err)) {
    return FailWithContext(kConsolePrefsResourceName, err);
  }
  return true;
}

}  // namespace tarvenix
