#include "archive/executable_file_record.h"

#include <utility>

#include "archive/object_stream_format.h"

namespace tarvenix {

const JavaClassDescPtr& ExecutableFileClassDesc() {
  static const JavaClassDescPtr desc = MakeClassDesc(
      std::string(kExecutableFileClassName), kExecutableFileSerialVersion, kScSerializable,
      {PrimitiveField('I', "executionStage"), PrimitiveField('Z', "keepFile"),
       PrimitiveField('I', "onFailure"), PrimitiveField('I', "type"),
       ObjectField("argList", "Ljava/util/List;"), ObjectField("condition", "Ljava/lang/String;"),
       ObjectField("mainClass", "Ljava/lang/String;"), ObjectField("osList", "Ljava/util/List;"),
       ObjectField("path", "Ljava/lang/String;")});
  return desc;
}

JavaRef ExecutableFileToJava(const ExecutableFileRecord& file) {
  return JavaObjectBuilder(ExecutableFileClassDesc())
      .SetInt("executionStage", file.execution_stage)
      .SetBool("keepFile", file.keep_file)
      .SetInt("onFailure", file.on_failure)
      .SetInt("type", file.type)
      .SetRef("argList", StringListToJava(file.arg_list))
      .SetString("condition", file.condition)
      .SetString("mainClass", file.main_class)
      .SetRef("osList", OsModelListToJava(file.os_list))
      .SetString("path", file.path)
      .Build();
}

bool ExecutableFileFromJava(const JavaRef& ref, RecordDecodeContext* context,
                            ExecutableFileRecord* out, std::string* err) {
  const JavaObject* object =
      ExpectJavaObject(ref, *ExecutableFileClassDesc(), "ExecutableFile", err);
  if (object == nullptr) return false;
  JavaFieldReader f(*object, context);
  ExecutableFileRecord file;
  JavaRef args, os_list;
  bool ok = f.Int("executionStage", &file.execution_stage, err) &&
            f.Bool("keepFile", &file.keep_file, err) && f.Int("onFailure", &file.on_failure, err) &&
            f.Int("type", &file.type, err) && f.Ref("argList", &args, err) &&
            StringListFromJava(args, context, f.Where("argList"), &file.arg_list, err) &&
            f.String("condition", &file.condition, err) &&
            f.String("mainClass", &file.main_class, err) && f.Ref("osList", &os_list, err) &&
            OsModelListFromJava(os_list, context, f.Where("osList"), &file.os_list, err) &&
            f.String("path", &file.path, err);
  if (!ok) return false;
  *out = std::move(file);
  return true;
}

}  // namespace tarvenix
