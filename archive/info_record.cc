/*
 * Converts InfoRecord to and from a Java object, and encodes or decodes that object as the info
 * resource. One field table drives the class descriptor, the writing and the reading. EncodeInfo
 * and DecodeInfo add the stream layer around InfoToJava and InfoFromJava. DecodeInfo makes its own
 * decode context, while a direct caller of InfoFromJava passes one in.
 */
#include "archive/info_record.h"

#include "archive/object_stream_format.h"
#include "archive/record_field_table.h"

namespace tarvenix {
namespace {

const RecordFieldTable<InfoRecord>& InfoFields() {
  using R = InfoRecord;
  // The order is that of the stream: primitives sorted by name, then object fields sorted by name.
  // Booleans and the int share the first group, so rebootAction stands between
  // readInstallationInformation and requirePrivilegedExecution. Names compare by character code,
  // with capitals before small letters, which puts appName before appURL and appURL before
  // appVersion. A new entry must go in at its sorted place, and the header's field list should
  // follow.
  static const RecordFieldTable<InfoRecord> fields = {
      BoolField("isSingleInstance", &R::is_single_instance),
      BoolField("javaVersionStrict", &R::java_version_strict),
      BoolField("jdkRequired", &R::jdk_required),
      BoolField("readInstallationInformation", &R::read_installation_information),
      IntField("rebootAction", &R::reboot_action),
      BoolField("requirePrivilegedExecution", &R::require_privileged_execution),
      BoolField("requirePrivilegedExecutionUninstaller",
                &R::require_privileged_execution_uninstaller),
      BoolField("writeInstallationInformation", &R::write_installation_information),
      StringField("appName", &R::app_name),
      StringField("appURL", &R::app_url),
      StringField("appVersion", &R::app_version),
      OpaqueField("authors", "Ljava/util/ArrayList;", &R::authors),
      StringField("compressionFormat", &R::compression_format),
      OpaqueField("expiresDate", "Ljava/util/Date;", &R::expires_date),
      StringField("installationSubPath", &R::installation_sub_path),
      StringField("installerBase", &R::installer_base),
      StringField("javaVersion", &R::java_version),
      StringField("privilegedExecutionConditionID", &R::privileged_execution_condition_id),
      StringField("rebootActionConditionID", &R::reboot_action_condition_id),
      StringField("summaryLogFilePath", &R::summary_log_file_path),
      OpaqueField("tempdirs", "Ljava/util/Set;", &R::tempdirs),
      StringField("uninstallerCondition", &R::uninstaller_condition),
      StringField("uninstallerName", &R::uninstaller_name),
      StringField("uninstallerPath", &R::uninstaller_path),
      StringField("unpackerClassName", &R::unpacker_class_name),
      StringField("webDirURL", &R::web_dir_url),
  };
  return fields;
}

}  // namespace

const JavaClassDescPtr& InfoClassDesc() {
  // Built once, on the first call, which also builds the field table it takes the declarations
  // from.
  static const JavaClassDescPtr desc =
      MakeClassDesc(std::string(kInfoClassName), kInfoSerialVersion, kScSerializable,
                    InfoFields().Declarations());
  return desc;
}

JavaRef InfoToJava(const InfoRecord& info) {
  JavaObjectBuilder builder(InfoClassDesc());
  InfoFields().Write(info, &builder);
  return builder.Build();
}

bool InfoFromJava(const JavaRef& ref, RecordDecodeContext* context, InfoRecord* out,
                  std::string* err) {
  const JavaObject* object = ExpectJavaObject(ref, *InfoClassDesc(), "Info", err);
  if (object == nullptr) return false;
  InfoRecord info;
  // The local record takes the partial result of a failed read, so *out changes only after
  // success.
  if (!InfoFields().Read(JavaFieldReader(*object, context), &info, err)) return false;
  *out = std::move(info);
  return true;
}

bool EncodeInfo(const InfoRecord& info, std::string* out, std::string* err) {
  // InfoToJava returns no error, so a failure can come only from the stream encoding.
  return EncodeRecordStream(InfoToJava(info), kInfoResourceName, out, err);
}

bool DecodeInfo(std::string_view data, InfoRecord* out, std::string* err) {
  JavaRef content;
  if (!DecodeRecordStream(data, kInfoResourceName, &content, err)) return false;
  // The context is set up from the size of the encoded input, not from anything the stream claims
  // about itself.
  RecordDecodeContext context(data.size());
  // `out` can be passed straight on because InfoFromJava assigns it only as its last step.
  if (!InfoFromJava(content, &context, out, err)) {
    return FailWithContext(kInfoResourceName, err);
  }
  return true;
}

}  // namespace tarvenix
