#include "archive/os_model_record.h"

#include <utility>

#include "archive/collections.h"
#include "archive/object_stream_format.h"

namespace tarvenix {

const JavaClassDescPtr& OsModelClassDesc() {
  static const JavaClassDescPtr desc = MakeClassDesc(
      std::string(kOsModelClassName), kOsModelSerialVersion, kScSerializable,
      {ObjectField("arch", "Ljava/lang/String;"), ObjectField("family", "Ljava/lang/String;"),
       ObjectField("jre", "Ljava/lang/String;"), ObjectField("name", "Ljava/lang/String;"),
       ObjectField("version", "Ljava/lang/String;")});
  return desc;
}

JavaRef OsModelToJava(const OsModelRecord& model) {
  return JavaObjectBuilder(OsModelClassDesc())
      .SetString("arch", model.arch)
      .SetString("family", model.family)
      .SetString("jre", model.jre)
      .SetString("name", model.name)
      .SetString("version", model.version)
      .Build();
}

bool OsModelFromJava(const JavaRef& ref, RecordDecodeContext* context, OsModelRecord* out,
                     std::string* err) {
  const JavaObject* object = ExpectJavaObject(ref, *OsModelClassDesc(), "OsModel", err);
  if (object == nullptr) return false;
  JavaFieldReader fields(*object, context);
  return fields.String("arch", &out->arch, err) && fields.String("family", &out->family, err) &&
         fields.String("jre", &out->jre, err) && fields.String("name", &out->name, err) &&
         fields.String("version", &out->version, err);
}

JavaRef OsModelListToJava(const std::vector<OsModelRecord>& models) {
  return ListToJava(models, OsModelToJava);
}

bool OsModelListFromJava(const JavaRef& ref, RecordDecodeContext* context, std::string_view what,
                         std::vector<OsModelRecord>* out, std::string* err) {
  std::vector<JavaRef> elements;
  if (!ListElementsFromJava(ref, context, what, &elements, err)) return false;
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
