/*
 * Converts operating-system constraints between OsModelRecord and Java objects, singly or as
 * lists. One field table supplies the declarations of the class descriptor and also drives writing
 * and reading, so a field is added or changed in a single place. The list functions apply the
 * single-record conversions to each element.
 */
#include "archive/os_model_record.h"

#include <utility>

#include "archive/collections.h"
#include "archive/object_stream_format.h"
#include "archive/record_field_table.h"

namespace tarvenix {

namespace {

const RecordFieldTable<OsModelRecord>& OsModelFields() {
  using R = OsModelRecord;
  // Built once, on first use. The entries stand in stream order, so moving one changes the
  // descriptor and the bytes written.
  static const RecordFieldTable<OsModelRecord> fields = {
      StringField("arch", &R::arch),       StringField("family", &R::family),
      StringField("jre", &R::jre),         StringField("name", &R::name),
      StringField("version", &R::version),
  };
  return fields;
}

}  // namespace

const JavaClassDescPtr& OsModelClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(std::string(kOsModelClassName), kOsModelSerialVersion, kScSerializable,
                    OsModelFields().Declarations());
  return desc;
}

JavaRef OsModelToJava(const OsModelRecord& model) {
  JavaObjectBuilder builder(OsModelClassDesc());
  OsModelFields().Write(model, &builder);
  return builder.Build();
}

bool OsModelFromJava(const JavaRef& ref, RecordDecodeContext* context, OsModelRecord* out,
                     std::string* err) {
  const JavaObject* object = ExpectJavaObject(ref, *OsModelClassDesc(), "OsModel", err);
  if (object == nullptr) return false;
  return OsModelFields().Read(JavaFieldReader(*object, context), out, err);
}

JavaRef OsModelListToJava(const std::vector<OsModelRecord>& models) {
  return ListToJava(models, OsModelToJava);
}

bool OsModelListFromJava(const JavaRef& ref, RecordDecodeContext* context, std::string_view what,
                         std::vector<OsModelRecord>* out, std::string* err) {
  std::vector<JavaRef> elements;
  if (!ListElementsFromJava(ref, context, what, &elements, err)) return false;
  // Reached only once the list itself has been read, so an earlier failure leaves out untouched. A
  // bad element further on leaves the models before it in out.
  out->clear();
  out->reserve(elements.size());
  for (const JavaRef& element : elements) {
    OsModelRecord model;
    if (!OsModelFromJava(element, context, &model, err)) return FailWithContext(what, err);
    out->push_back(std::move(model));
  }
  return true;
}

}  // namespace tarvenix
