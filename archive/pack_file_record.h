#ifndef ARCHIVE_PACK_FILE_RECORD_H_
#define ARCHIVE_PACK_FILE_RECORD_H_

// One directory or file of a pack in the pack catalogue:
//
//   com.izforge.izpack.api.data.PackFile  serial -834377078706854909
//   flags 0x02; fields in stream order:
//     I instanceId, Z isDirectory, J length, J mtime, Z pack200Jar, J size,
//     J streamOffset,
//     L additionals (java.util.Map), L blockable (Blockable),
//     L condition (String), L linkedPackFile (PackFile),
//     L osConstraints (java.util.List of OsModel), L override (OverrideType),
//     L overrideRenameTo (String), L pack200Properties (java.util.Map),
//     L packedFile (java.io.File), L relativePath, L streamResourceName,
//     L targetPath (String)
//   com.izforge.izpack.api.data.OverrideType  enum, serial 0, flags 0x12:
//     OVERRIDE_FALSE, OVERRIDE_TRUE, OVERRIDE_ASK_FALSE, OVERRIDE_ASK_TRUE,
//     OVERRIDE_UPDATE
//   com.izforge.izpack.api.data.Blockable  enum, serial 0, flags 0x12:
//     BLOCKABLE_NONE, BLOCKABLE_AUTO, BLOCKABLE_FORCE

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/java_object.h"
#include "archive/java_record_support.h"
#include "archive/os_model_record.h"

namespace tarvenix {

inline constexpr std::string_view kPackFileClassName = "com.izforge.izpack.api.data.PackFile";
inline constexpr int64_t kPackFileSerialVersion = -834377078706854909;
inline constexpr std::string_view kOverrideTypeClassName =
    "com.izforge.izpack.api.data.OverrideType";
inline constexpr std::string_view kBlockableClassName = "com.izforge.izpack.api.data.Blockable";

enum class OverrideType { kFalse, kTrue, kAskFalse, kAskTrue, kUpdate };
enum class Blockable { kNone, kAuto, kForce };

// "OVERRIDE_TRUE", "BLOCKABLE_NONE", ...
std::string_view OverrideTypeName(OverrideType type);
std::string_view BlockableName(Blockable blockable);
// The spelling of installer descriptions: "false", "true", "askfalse",
// "asktrue", "update".
std::string_view OverrideTypeSpelling(OverrideType type);
std::optional<OverrideType> OverrideTypeFromSpelling(std::string_view spelling);

struct PackFileRecord;

// The record of the stored copy that a linked file reads its bytes from.
// Compares by the record's value.
struct PackFileLink {
  std::shared_ptr<const PackFileRecord> record;  // null: not linked

  bool operator==(const PackFileLink& other) const;
};

struct PackFileRecord {
  int32_t instance_id = 0;
  bool is_directory = false;
  int64_t length = 0;
  int64_t mtime = 0;
  bool pack200_jar = false;
  int64_t size = 0;
  int64_t stream_offset = 0;
  JavaOpaque additionals;
  Blockable blockable = Blockable::kNone;
  std::optional<std::string> condition;
  PackFileLink linked_pack_file;  // written as a full record of its own
  std::vector<OsModelRecord> os_constraints;
  OverrideType override_type = OverrideType::kFalse;
  std::optional<std::string> override_rename_to;
  JavaOpaque pack200_properties;
  // The path of the java.io.File `packedFile`; nullopt: the field is null.
  // In a pack's file map the same File object is the entry's value.
  std::optional<std::string> packed_file;
  std::optional<std::string> relative_path;
  std::optional<std::string> stream_resource_name;
  std::optional<std::string> target_path;

  bool operator==(const PackFileRecord&) const = default;
};

const JavaClassDescPtr& PackFileClassDesc();
const JavaClassDescPtr& OverrideTypeClassDesc();
const JavaClassDescPtr& BlockableClassDesc();

// The object and, through *packed_file, its packedFile field's node (null
// when packed_file is nullopt), which the file map writes again as the value.
JavaRef PackFileToJava(const PackFileRecord& file, JavaRef* packed_file = nullptr);
// Accepts linkedPackFile as a full record or a reference to an earlier one.
// *packed_file (optional) receives the packedFile field's node.
bool PackFileFromJava(const JavaRef& ref, RecordDecodeContext* context, PackFileRecord* out,
                      std::string* err, JavaRef* packed_file = nullptr);

}  // namespace tarvenix

#endif  // ARCHIVE_PACK_FILE_RECORD_H_
