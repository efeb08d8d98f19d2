#include "archive/info_record.h"

#include "archive/object_stream_format.h"

namespace tarvenix {

const JavaClassDescPtr& InfoClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(std::string(kInfoClassName), kInfoSerialVersion, kScSerializable,
                    {PrimitiveField('Z', "isSingleInstance"),
                     PrimitiveField('Z', "javaVersionStrict"),
                     PrimitiveField('Z', "jdkRequired"),
                     PrimitiveField('Z', "readInstallationInformation"),
                     PrimitiveField('I', "rebootAction"),
                     PrimitiveField('Z', "requirePrivilegedExecution"),
                     PrimitiveField('Z', "requirePrivilegedExecutionUninstaller"),
                     PrimitiveField('Z', "writeInstallationInformation"),
                     ObjectField("appName", "Ljava/lang/String;"),
                     ObjectField("appURL", "Ljava/lang/String;"),
                     ObjectField("appVersion", "Ljava/lang/String;"),
                     ObjectField("authors", "Ljava/util/ArrayList;"),
                     ObjectField("compressionFormat", "Ljava/lang/String;"),
                     ObjectField("expiresDate", "Ljava/util/Date;"),
                     ObjectField("installationSubPath", "Ljava/lang/String;"),
                     ObjectField("installerBase", "Ljava/lang/String;"),
                     ObjectField("javaVersion", "Ljava/lang/String;"),
                     ObjectField("privilegedExecutionConditionID", "Ljava/lang/String;"),
                     ObjectField("rebootActionConditionID", "Ljava/lang/String;"),
                     ObjectField("summaryLogFilePath", "Ljava/lang/String;"),
                     ObjectField("tempdirs", "Ljava/util/Set;"),
                     ObjectField("uninstallerCondition", "Ljava/lang/String;"),
                     ObjectField("uninstallerName", "Ljava/lang/String;"),
                     ObjectField("uninstallerPath", "Ljava/lang/String;"),
                     ObjectField("unpackerClassName", "Ljava/lang/String;"),
                     ObjectField("webDirURL", "Ljava/lang/String;")});
  return desc;
}

JavaRef InfoToJava(const InfoRecord& info) {
  return JavaObjectBuilder(InfoClassDesc())
      .SetBool("isSingleInstance", info.is_single_instance)
      .SetBool("javaVersionStrict", info.java_version_strict)
      .SetBool("jdkRequired", info.jdk_required)
      .SetBool("readInstallationInformation", info.read_installation_information)
      .SetInt("rebootAction", info.reboot_action)
      .SetBool("requirePrivilegedExecution", info.require_privileged_execution)
      .SetBool("requirePrivilegedExecutionUninstaller",
               info.require_privileged_execution_uninstaller)
      .SetBool("writeInstallationInformation", info.write_installation_information)
      .SetString("appName", info.app_name)
      .SetString("appURL", info.app_url)
      .SetString("appVersion", info.app_version)
      .SetRef("authors", OpaqueToJava(info.authors))
      .SetString("compressionFormat", info.compression_format)
      .SetRef("expiresDate", OpaqueToJava(info.expires_date))
      .SetString("installationSubPath", info.installation_sub_path)
      .SetString("installerBase", info.installer_base)
      .SetString("javaVersion", info.java_version)
      .SetString("privilegedExecutionConditionID", info.privileged_execution_condition_id)
      .SetString("rebootActionConditionID", info.reboot_action_condition_id)
      .SetString("summaryLogFilePath", info.summary_log_file_path)
      .SetRef("tempdirs", OpaqueToJava(info.tempdirs))
      .SetString("uninstallerCondition", info.uninstaller_condition)
      .SetString("uninstallerName", info.uninstaller_name)
      .SetString("uninstallerPath", info.uninstaller_path)
      .SetString("unpackerClassName", info.unpacker_class_name)
      .SetString("webDirURL", info.web_dir_url)
      .Build();
}

bool InfoFromJava(const JavaRef& ref, RecordDecodeContext* context, InfoRecord* out,
                  std::string* err) {
  const JavaObject* object = ExpectJavaObject(ref, *InfoClassDesc(), "Info", err);
  if (object == nullptr) return false;
  JavaFieldReader f(*object, context);
  InfoRecord info;
  bool ok =
      f.Bool("isSingleInstance", &info.is_single_instance, err) &&
      f.Bool("javaVersionStrict", &info.java_version_strict, err) &&
      f.Bool("jdkRequired", &info.jdk_required, err) &&
      f.Bool("readInstallationInformation", &info.read_installation_information, err) &&
      f.Int("rebootAction", &info.reboot_action, err) &&
      f.Bool("requirePrivilegedExecution", &info.require_privileged_execution, err) &&
      f.Bool("requirePrivilegedExecutionUninstaller",
             &info.require_privileged_execution_uninstaller, err) &&
      f.Bool("writeInstallationInformation", &info.write_installation_information, err) &&
      f.String("appName", &info.app_name, err) && f.String("appURL", &info.app_url, err) &&
      f.String("appVersion", &info.app_version, err) && f.Opaque("authors", &info.authors, err) &&
      f.String("compressionFormat", &info.compression_format, err) &&
      f.Opaque("expiresDate", &info.expires_date, err) &&
      f.String("installationSubPath", &info.installation_sub_path, err) &&
      f.String("installerBase", &info.installer_base, err) &&
      f.String("javaVersion", &info.java_version, err) &&
      f.String("privilegedExecutionConditionID", &info.privileged_execution_condition_id, err) &&
      f.String("rebootActionConditionID", &info.reboot_action_condition_id, err) &&
      f.String("summaryLogFilePath", &info.summary_log_file_path, err) &&
      f.Opaque("tempdirs", &info.tempdirs, err) &&
      f.String("uninstallerCondition", &info.uninstaller_condition, err) &&
      f.String("uninstallerName", &info.uninstaller_name, err) &&
      f.String("uninstallerPath", &info.uninstaller_path, err) &&
      f.String("unpackerClassName", &info.unpacker_class_name, err) &&
      f.String("webDirURL", &info.web_dir_url, err);
  if (!ok) return false;
  *out = std::move(info);
  return true;
}

bool EncodeInfo(const InfoRecord& info, std::string* out, std::string* err) {
  return EncodeRecordStream(InfoToJava(info), kInfoResourceName, out, err);
}

bool DecodeInfo(std::string_view data, InfoRecord* out, std::string* err) {
  JavaRef content;
  if (!DecodeRecordStream(data, kInfoResourceName, &content, err)) return false;
  RecordDecodeContext context(data.size());
  if (!InfoFromJava(content, &context, out, err)) {
    return FailWithContext(kInfoResourceName, err);
  }
  return true;
}

}  // namespace tarvenix
