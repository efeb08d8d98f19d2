#include "archive/custom_data_record.h"

#include <utility>

#include "archive/collections.h"
#include "archive/java_record_support.h"
#include "archive/object_stream_format.h"

namespace tarvenix {
namespace {

JavaRef CustomDataToJava(const CustomDataRecord& entry) {
  return JavaObjectBuilder(CustomDataClassDesc())
      .SetInt("type", entry.type)
      .SetRef("contents", entry.contents ? StringListToJava(*entry.contents) : JavaRef())
      .SetString("listenerName", entry.listener_name)
      .SetRef("osConstraints",
              entry.os_constraints ? OsModelListToJava(*entry.os_constraints) : JavaRef())
      .Build();
}

bool CustomDataFromJava(const JavaRef& ref, RecordDecodeContext* context, CustomDataRecord* out,
                        std::string* err) {
  const JavaObject* object = ExpectJavaObject(ref, *CustomDataClassDesc(), "CustomData", err);
  if (object == nullptr) return false;
  JavaFieldReader f(*object, context);
  CustomDataRecord entry;
  JavaRef contents, os_constraints;
  if (!f.Int("type", &entry.type, err) || !f.Ref("contents", &contents, err) ||
      !f.String("listenerName", &entry.listener_name, err) ||
      !f.Ref("osConstraints", &os_constraints, err)) {
    return false;
  }
  if (contents) {
    entry.contents.emplace();
    if (!StringListFromJava(contents, context, f.Where("contents"), &*entry.contents, err)) {
      return false;
    }
  }
  if (os_constraints) {
    entry.os_constraints.emplace();
    if (!OsModelListFromJava(os_constraints, context, f.Where("osConstraints"),
                             &*entry.os_constraints, err)) {
      return false;
    }
  }
  *out = std::move(entry);
  return true;
}

}  // namespace

const JavaClassDescPtr& CustomDataClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(std::string(kCustomDataClassName), kCustomDataSerialVersion, kScSerializable,
                    {PrimitiveField('I', "type"), ObjectField("contents", "Ljava/util/List;"),
                     ObjectField("listenerName", "Ljava/lang/String;"),
                     ObjectField("osConstraints", "Ljava/util/List;")});
  return desc;
}

bool EncodeCustomData(const std::vector<CustomDataRecord>& entries, std::string* out,
                      std::string* err) {
  return EncodeRecordListStream(entries, CustomDataToJava, kCustomDataResourceName, out, err);
}

bool DecodeCustomData(std::string_view data, std::vector<CustomDataRecord>* out, std::string* err) {
  return DecodeRecordListStream(data, kCustomDataResourceName, "entry", CustomDataFromJava, out,
                                err);
}

}  // namespace tarvenix
