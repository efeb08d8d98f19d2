#ifndef ARCHIVE_CUSTOM_DATA_RECORD_H_
#define ARCHIVE_CUSTOM_DATA_RECORD_H_

// Listeners and what goes into the uninstaller, resource "customData": a
// java.util.ArrayList of
//
//   com.izforge.izpack.data.CustomData  serial 5504496325961965576
//   flags 0x02; fields in stream order: I type, L contents (java.util.List
//   of String), L listenerName (String), L osConstraints (java.util.List of
//   OsModel)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/java_object.h"
#include "archive/os_model_record.h"

namespace tarvenix {

inline constexpr std::string_view kCustomDataResourceName = "customData";
inline constexpr std::string_view kCustomDataClassName = "com.izforge.izpack.data.CustomData";
inline constexpr int64_t kCustomDataSerialVersion = 5504496325961965576;

// Values of type.
inline constexpr int32_t kCustomDataInstallerListener = 0;
inline constexpr int32_t kCustomDataUninstallerListener = 1;
inline constexpr int32_t kCustomDataUninstallerLib = 2;
inline constexpr int32_t kCustomDataUninstallerJar = 3;

struct CustomDataRecord {
  int32_t type = kCustomDataInstallerListener;
  std::optional<std::vector<std::string>> contents;  // written as an ArrayList
  std::optional<std::string> listener_name;
  // nullopt and an empty list both mean every system; written as an ArrayList.
  std::optional<std::vector<OsModelRecord>> os_constraints;

  bool operator==(const CustomDataRecord&) const = default;
};

const JavaClassDescPtr& CustomDataClassDesc();

bool EncodeCustomData(const std::vector<CustomDataRecord>& entries, std::string* out,
                      std::string* err);
bool DecodeCustomData(std::string_view data, std::vector<CustomDataRecord>* out, std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_CUSTOM_DATA_RECORD_H_
