#ifndef ARCHIVE_INFO_RECORD_H_
#define ARCHIVE_INFO_RECORD_H_

// The installer's information record, resource "info": one object
//
//   com.izforge.izpack.api.data.Info  serial 13288410782044775  flags 0x02
//   fields in stream order:
//     Z isSingleInstance, Z javaVersionStrict, Z jdkRequired,
//     Z readInstallationInformation, I rebootAction,
//     Z requirePrivilegedExecution, Z requirePrivilegedExecutionUninstaller,
//     Z writeInstallationInformation,
//     L appName, L appURL, L appVersion (String), L authors (ArrayList),
//     L compressionFormat (String), L expiresDate (java.util.Date),
//     L installationSubPath, L installerBase, L javaVersion,
//     L privilegedExecutionConditionID, L rebootActionConditionID,
//     L summaryLogFilePath (String), L tempdirs (java.util.Set),
//     L uninstallerCondition, L uninstallerName, L uninstallerPath,
//     L unpackerClassName, L webDirURL (String)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archive/collections.h"
#include "archive/java_object.h"
#include "archive/java_record_support.h"

namespace tarvenix {

inline constexpr std::string_view kInfoResourceName = "info";
inline constexpr std::string_view kInfoClassName = "com.izforge.izpack.api.data.Info";
inline constexpr int64_t kInfoSerialVersion = 13288410782044775;

// Values of rebootAction.
inline constexpr int32_t kRebootActionIgnore = 0;
inline constexpr int32_t kRebootActionNotice = 1;
inline constexpr int32_t kRebootActionAsk = 2;
inline constexpr int32_t kRebootActionAlways = 3;

struct InfoRecord {
  bool is_single_instance = false;
  bool java_version_strict = false;
  bool jdk_required = false;
  bool read_installation_information = false;
  int32_t reboot_action = kRebootActionIgnore;
  bool require_privileged_execution = false;
  bool require_privileged_execution_uninstaller = false;
  bool write_installation_information = false;
  std::optional<std::string> app_name;
  std::optional<std::string> app_url;
  std::optional<std::string> app_version;
  JavaOpaque authors{MakeArrayList({})};  // an ArrayList of author entries
  std::optional<std::string> compression_format;
  JavaOpaque expires_date;  // a java.util.Date, or null: never expires
  std::optional<std::string> installation_sub_path;
  std::optional<std::string> installer_base;
  std::optional<std::string> java_version;
  std::optional<std::string> privileged_execution_condition_id;
  std::optional<std::string> reboot_action_condition_id;
  std::optional<std::string> summary_log_file_path;
  JavaOpaque tempdirs;  // a set, or null
  std::optional<std::string> uninstaller_condition;
  std::optional<std::string> uninstaller_name;
  std::optional<std::string> uninstaller_path;
  std::optional<std::string> unpacker_class_name;
  std::optional<std::string> web_dir_url;

  bool operator==(const InfoRecord&) const = default;
};

const JavaClassDescPtr& InfoClassDesc();

bool EncodeInfo(const InfoRecord& info, std::string* out, std::string* err);
bool DecodeInfo(std::string_view data, InfoRecord* out, std::string* err);

JavaRef InfoToJava(const InfoRecord& info);
bool InfoFromJava(const JavaRef& ref, RecordDecodeContext* context, InfoRecord* out,
                  std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_INFO_RECORD_H_
