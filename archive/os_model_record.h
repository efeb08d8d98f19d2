#ifndef ARCHIVE_OS_MODEL_RECORD_H_
#define ARCHIVE_OS_MODEL_RECORD_H_

// The operating-system constraint that panels, packs, files, executables and
// listeners carry in lists.
//
//   com.izforge.izpack.api.data.binding.OsModel  serial -736021339243205276
//   flags 0x02; fields in stream order: L arch, L family, L jre, L name,
//   L version (all java.lang.String; null matches anything)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/java_object.h"
#include "archive/java_record_support.h"

namespace tarvenix {

inline constexpr std::string_view kOsModelClassName = "com.izforge.izpack.api.data.binding.OsModel";
inline constexpr int64_t kOsModelSerialVersion = -736021339243205276;

struct OsModelRecord {
  std::optional<std::string> arch;
  std::optional<std::string> family;
  std::optional<std::string> jre;
  std::optional<std::string> name;
  std::optional<std::string> version;

  bool operator==(const OsModelRecord&) const = default;
};

const JavaClassDescPtr& OsModelClassDesc();

JavaRef OsModelToJava(const OsModelRecord& model);
bool OsModelFromJava(const JavaRef& ref, RecordDecodeContext* context, OsModelRecord* out,
                     std::string* err);

// A constraint list as written: an ArrayList of OsModel (never null).
JavaRef OsModelListToJava(const std::vector<OsModelRecord>& models);
// REQUIRES a non-null ArrayList; `what` names the field for messages.
bool OsModelListFromJava(const JavaRef& ref, RecordDecodeContext* context, std::string_view what,
                         std::vector<OsModelRecord>* out, std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_OS_MODEL_RECORD_H_
