#include "archive/dynamic_variable_record.h"

#include <utility>

#include "archive/collections.h"
#include "archive/object_stream_format.h"

namespace tarvenix {
namespace {

JavaRef DynamicVariableToJava(const DynamicVariableRecord& variable) {
  JavaRef value;
  if (variable.value) {
    value =
        JavaObjectBuilder(PlainValueClassDesc()).SetString("value", variable.value->value).Build();
  }
  return JavaObjectBuilder(DynamicVariableClassDesc())
      .SetBool("autounset", variable.autounset)
      .SetBool("checkonce", variable.checkonce)
      .SetBool("ignorefailure", variable.ignorefailure)
      .SetString("conditionid", variable.conditionid)
      .SetRef("filters", OpaqueToJava(variable.filters))
      .SetString("name", variable.name)
      .SetRef("value", value)
      .Build();
}

bool DynamicVariableFromJava(const JavaRef& ref, RecordDecodeContext* context,
                             DynamicVariableRecord* out, std::string* err) {
  const JavaObject* object =
      ExpectJavaObject(ref, *DynamicVariableClassDesc(), "DynamicVariableImpl", err);
  if (object == nullptr) return false;
  JavaFieldReader f(*object, context);
  DynamicVariableRecord variable;
  JavaRef value;
  bool ok = f.Bool("autounset", &variable.autounset, err) &&
            f.Bool("checkonce", &variable.checkonce, err) &&
            f.Bool("ignorefailure", &variable.ignorefailure, err) &&
            f.String("conditionid", &variable.conditionid, err) &&
            f.Opaque("filters", &variable.filters, err) && f.String("name", &variable.name, err) &&
            f.Ref("value", &value, err);
  if (!ok) return false;
  if (value) {
    const JavaObject* plain =
        ExpectJavaObject(value, *PlainValueClassDesc(), f.Where("value"), err);
    if (plain == nullptr) return false;
    PlainValueRecord plain_value;
    if (!JavaFieldReader(*plain, context).String("value", &plain_value.value, err)) return false;
    variable.value = std::move(plain_value);
  }
  *out = std::move(variable);
  return true;
}

}  // namespace

const JavaClassDescPtr& DynamicVariableClassDesc() {
  static const JavaClassDescPtr desc = MakeClassDesc(
      std::string(kDynamicVariableClassName), kDynamicVariableSerialVersion, kScSerializable,
      {PrimitiveField('Z', "autounset"), PrimitiveField('Z', "checkonce"),
       PrimitiveField('Z', "ignorefailure"), ObjectField("conditionid", "Ljava/lang/String;"),
       ObjectField("filters", "Ljava/util/List;"), ObjectField("name", "Ljava/lang/String;"),
       ObjectField("value", "Lcom/izforge/izpack/core/variable/PlainValue;")});
  return desc;
}

const JavaClassDescPtr& PlainValueClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(std::string(kPlainValueClassName), kPlainValueSerialVersion, kScSerializable,
                    {ObjectField("value", "Ljava/lang/String;")});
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
