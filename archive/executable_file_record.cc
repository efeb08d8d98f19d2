/*
 * Converts ExecutableFileRecord structs to and from Java objects through one field table. The
 * table supplies the class descriptor's declarations, writes a record into an object builder and
 * reads one back, so a field added there takes part in both directions and in the descriptor.
 */
#include "archive/executable_file_record.h"

#include <utility>

#include "archive/object_stream_format.h"
#include "archive/record_field_table.h"

namespace tarvenix {

namespace {

const RecordFieldTable<ExecutableFileRecord>& ExecutableFileFields() {
  using R = ExecutableFileRecord;
  // Entries stand in Java's serialized field order: primitives sorted by name, then object fields
  // sorted by name. So type comes before argList although it sorts after it.
  static const RecordFieldTable<ExecutableFileRecord> fields = {
      IntField("executionStage", &R::execution_stage),
      BoolField("keepFile", &R::keep_file),
      IntField("onFailure", &R::on_failure),
      IntField("type", &R::type),
      ConvertedField("argList", "Ljava/util/List;", &R::arg_list, StringListToJava,
                     StringListFromJava),
      StringField("condition", &R::condition),
      StringField("mainClass", &R::main_class),
      ConvertedField("osList", "Ljava/util/List;", &R::os_list, OsModelListToJava,
                     OsModelListFromJava),
      StringField("path", &R::path),
  };
  return fields;
}

}  // namespace

const JavaClassDescPtr& ExecutableFileClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(std::string(kExecutableFileClassName), kExecutableFileSerialVersion,
                    kScSerializable, ExecutableFileFields().Declarations());
  return desc;
}

JavaRef ExecutableFileToJava(const ExecutableFileRecord& file) {
  JavaObjectBuilder builder(ExecutableFileClassDesc());
  ExecutableFileFields().Write(file, &builder);
  return builder.Build();
}

bool ExecutableFileFromJava(const JavaRef& ref, RecordDecodeContext* context,
                            ExecutableFileRecord* out, std::string* err) {
  // The object's class is checked against the descriptor before its fields are read.
  const JavaObject* object =
      ExpectJavaObject(ref, *ExecutableFileClassDesc(), "ExecutableFile", err);
  if (object == nullptr) return false;
  ExecutableFileRecord file;
  // Fields go into a local record, so a failure halfway leaves *out as it was.
  if (!ExecutableFileFields().Read(JavaFieldReader(*object, context), &file, err)) return false;
  *out = std::move(file);
  return true;
}

}  // namespace tarvenix
