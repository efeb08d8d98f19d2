#ifndef ARCHIVE_EXECUTABLE_FILE_RECORD_H_
#define ARCHIVE_EXECUTABLE_FILE_RECORD_H_

// A program that a pack marks executable or runs after its files are in place:
//
//   com.izforge.izpack.api.data.ExecutableFile  serial 4175489415984990405
//   flags 0x02; fields in stream order: I executionStage, Z keepFile,
//   I onFailure, I type, L argList (java.util.List of String),
//   L condition (String), L mainClass (String),
//   L osList (java.util.List of OsModel), L path (String)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/java_object.h"
#include "archive/java_record_support.h"
#include "archive/os_model_record.h"

namespace tarvenix {

inline constexpr std::string_view kExecutableFileClassName =
    "com.izforge.izpack.api.data.ExecutableFile";
inline constexpr int64_t kExecutableFileSerialVersion = 4175489415984990405;

// executionStage
inline constexpr int32_t kExecutionStagePostInstall = 0;
inline constexpr int32_t kExecutionStageNever = 1;
inline constexpr int32_t kExecutionStageUninstall = 2;
// onFailure
inline constexpr int32_t kOnFailureAbort = 0;
inline constexpr int32_t kOnFailureWarn = 1;
inline constexpr int32_t kOnFailureAsk = 2;
inline constexpr int32_t kOnFailureIgnore = 3;
// type
inline constexpr int32_t kExecutableTypeBin = 0;
inline constexpr int32_t kExecutableTypeJar = 1;

struct ExecutableFileRecord {
  int32_t execution_stage = kExecutionStagePostInstall;
  bool keep_file = false;
  int32_t on_failure = kOnFailureAbort;
  int32_t type = kExecutableTypeBin;
  std::vector<std::string> arg_list;  // written as an ArrayList
  std::optional<std::string> condition;
  std::optional<std::string> main_class;
  std::vector<OsModelRecord> os_list;  // written as an ArrayList
  std::optional<std::string> path;

  bool operator==(const ExecutableFileRecord&) const = default;
};

const JavaClassDescPtr& ExecutableFileClassDesc();

JavaRef ExecutableFileToJava(const ExecutableFileRecord& file);
bool ExecutableFileFromJava(const JavaRef& ref, RecordDecodeContext* context,
                            ExecutableFileRecord* out, std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_EXECUTABLE_FILE_RECORD_H_
