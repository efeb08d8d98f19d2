/*
 * Converts custom data entries to and from a Java list of objects. The two list functions at the
 * end pass a per-entry converter to the shared record list code, and each converter works from one
 * field table that also supplies the class descriptor. The optional lists need extra care: the
 * table can write them, but on decoding CustomDataFromJava fetches them as references and unpacks
 * them itself.
 */
#include "archive/custom_data_record.h"

#include <utility>

#include "archive/collections.h"
#include "archive/java_record_support.h"
#include "archive/object_stream_format.h"
#include "archive/record_field_table.h"

namespace tarvenix {
namespace {

// Either list may be null, which the record keeps apart from an empty one;
// both are decoded after the table.
constexpr std::string_view kContentsField = "contents";
constexpr std::string_view kOsConstraintsField = "osConstraints";

const RecordFieldTable<CustomDataRecord>& CustomDataFields() {
  using R = CustomDataRecord;
  // The rows follow the stream order given in the header: the int first, then the object fields by
  // name.
  static const RecordFieldTable<CustomDataRecord> fields = {
      IntField("type", &R::type),
      LaterDecodedField<R>(std::string(kContentsField), "Ljava/util/List;",
                           [](const R& entry) {
                             // nullopt is written as a null reference, while a vector with no
                             // elements is written as a list.
                             return entry.contents ? StringListToJava(*entry.contents) : JavaRef();
                           }),
      StringField("listenerName", &R::listener_name),
      LaterDecodedField<R>(std::string(kOsConstraintsField), "Ljava/util/List;",
                           [](const R& entry) {
                             return entry.os_constraints ? OsModelListToJava(*entry.os_constraints)
                                                         : JavaRef();
                           }),
  };
  return fields;
}

JavaRef CustomDataToJava(const CustomDataRecord& entry) {
  JavaObjectBuilder builder(CustomDataClassDesc());
  CustomDataFields().Write(entry, &builder);
  return builder.Build();
}

bool CustomDataFromJava(const JavaRef& ref, RecordDecodeContext* context, CustomDataRecord* out,
                        std::string* err) {
  const JavaObject* object = ExpectJavaObject(ref, *CustomDataClassDesc(), "CustomData", err);
  if (object == nullptr) return false;
  JavaFieldReader f(*object, context);
  // Filled locally and moved to *out at the very end, so a failure halfway leaves the caller's
  // record untouched.
  CustomDataRecord entry;
  JavaRef contents, os_constraints;
  if (!CustomDataFields().Read(f, &entry, err) || !f.Ref(kContentsField, &contents, err) ||
      !f.Ref(kOsConstraintsField, &os_constraints, err)) {
    return false;
  }
  // A null reference leaves the optional unset. Otherwise it is set before decoding, so an empty
  // list comes back as a vector with no elements and not as nullopt.
  if (contents) {
    entry.contents.emplace();
    if (!StringListFromJava(contents, context, f.Where(kContentsField), &*entry.contents, err)) {
      return false;
    }
  }
  if (os_constraints) {
    entry.os_constraints.emplace();
    if (!OsModelListFromJava(os_constraints, context, f.Where(kOsConstraintsField),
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
                    CustomDataFields().Declarations());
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
