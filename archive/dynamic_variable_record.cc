/*
 * Converts dynamic variables between C++ records and the Java object stream that stores them as a
 * list. One field table per class serves both directions and also supplies the fields of its class
 * descriptor, so the three cannot drift apart. Encoding turns each record into a Java object for
 * the list; decoding checks an object's class before reading its fields. The nested value is
 * written through the table but read by separate code, because it is an object with a table of its
 * own.
 */
#include "archive/dynamic_variable_record.h"

#include <utility>

#include "archive/collections.h"
#include "archive/object_stream_format.h"
#include "archive/record_field_table.h"

namespace tarvenix {
namespace {

const RecordFieldTable<PlainValueRecord>& PlainValueFields() {
  static const RecordFieldTable<PlainValueRecord> fields = {
      StringField("value", &PlainValueRecord::value),
  };
  return fields;
}

// Decoded after the table, as an object of its own class.
constexpr std::string_view kValueField = "value";

const RecordFieldTable<DynamicVariableRecord>& DynamicVariableFields() {
  using R = DynamicVariableRecord;
  // The entries follow the stream's field order: primitives first, then object fields, by name
  // within each group. The class descriptor is declared from this table, so a field added here
  // also changes the descriptor.
  static const RecordFieldTable<DynamicVariableRecord> fields = {
      BoolField("autounset", &R::autounset),
      BoolField("checkonce", &R::checkonce),
      BoolField("ignorefailure", &R::ignorefailure),
      StringField("conditionid", &R::conditionid),
      OpaqueField("filters", "Ljava/util/List;", &R::filters),
      StringField("name", &R::name),
      LaterDecodedField<R>(std::string(kValueField), ClassSignature(kPlainValueClassName),
                           [](const R& variable) {
                             // An absent value becomes a null reference, while a present
                             // PlainValueRecord whose string is absent still becomes an object
                             // with a null field. The two states stay distinct in the stream.
                             if (!variable.value) return JavaRef();
                             JavaObjectBuilder builder(PlainValueClassDesc());
                             PlainValueFields().Write(*variable.value, &builder);
                             return builder.Build();
                           }),
  };
  return fields;
}

JavaRef DynamicVariableToJava(const DynamicVariableRecord& variable) {
  JavaObjectBuilder builder(DynamicVariableClassDesc());
  DynamicVariableFields().Write(variable, &builder);
  return builder.Build();
}

bool DynamicVariableFromJava(const JavaRef& ref, RecordDecodeContext* context,
                             DynamicVariableRecord* out, std::string* err) {
  const JavaObject* object =
      ExpectJavaObject(ref, *DynamicVariableClassDesc(), "DynamicVariableImpl", err);
  if (object == nullptr) return false;
  JavaFieldReader f(*object, context);
  // Fields are collected in a local record, so *out keeps its old content when any step fails.
  DynamicVariableRecord variable;
  JavaRef value;
  if (!DynamicVariableFields().Read(f, &variable, err) || !f.Ref(kValueField, &value, err)) {
    return false;
  }
  if (value) {
    // A value of another class ends the decode here, and f.Where names the field in the message,
    // as in "DynamicVariableImpl.value: expected a ...".
    const JavaObject* plain =
        ExpectJavaObject(value, *PlainValueClassDesc(), f.Where(kValueField), err);
    if (plain == nullptr) return false;
    PlainValueRecord plain_value;
    if (!PlainValueFields().Read(JavaFieldReader(*plain, context), &plain_value, err)) {
      return false;
    }
    variable.value = std::move(plain_value);
  }
  *out = std::move(variable);
  return true;
}

}  // namespace

const JavaClassDescPtr& DynamicVariableClassDesc() {
  // Built on first use and then kept, so all objects made here share one descriptor instance.
  static const JavaClassDescPtr desc =
      MakeClassDesc(std::string(kDynamicVariableClassName), kDynamicVariableSerialVersion,
                    kScSerializable, DynamicVariableFields().Declarations());
  return desc;
}

const JavaClassDescPtr& PlainValueClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(std::string(kPlainValueClassName), kPlainValueSerialVersion, kScSerializable,
                    PlainValueFields().Declarations());
  return desc;
}

bool EncodeDynamicVariables(const std::vector<DynamicVariableRecord>& variables, std::string* out,
                            std::string* err) {
  return EncodeRecordListStream(variables, DynamicVariableToJava, kDynamicVariablesResourceName,
                                out, err);
}

bool DecodeDynamicVariables(std::string_view data, std::vector<DynamicVariableRecord>* out,
                            std::string* err) {
  return DecodeRecordListStream(data, kDynamicVariablesResourceName, "variable",
                                DynamicVariableFromJava, out, err);
}

}  // namespace tarvenix
