#ifndef ARCHIVE_PACK_RECORD_H_
#define ARCHIVE_PACK_RECORD_H_

// A pack's own description, in the pack catalogue and in the installation
// information:
//
//   com.izforge.izpack.api.data.Pack  serial -7841139470853935196
//   flags 0x02; fields in stream order:
//     J fileSize, Z hidden, Z loose, Z preselected, Z required, J size,
//     Z uninstall,
//     L children (java.util.List), L condition (String),
//     L dependants, L dependencies (java.util.List), L description,
//     L excludeGroup, L group, L imageId (String),
//     L installGroups (HashSet), L langPackId, L name (String),
//     L onDeselectPacks, L onSelectPacks (HashMap),
//     L osConstraints (java.util.List of OsModel), L parent (String),
//     L validators (java.util.List)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/collections.h"
#include "archive/java_object.h"
#include "archive/java_record_support.h"
#include "archive/os_model_record.h"

namespace tarvenix {

inline constexpr std::string_view kPackClassName = "com.izforge.izpack.api.data.Pack";
inline constexpr int64_t kPackSerialVersion = -7841139470853935196;

struct PackRecord {
  int64_t file_size = 0;
  bool hidden = false;
  bool loose = false;
  bool preselected = false;
  bool required = false;
  int64_t size = 0;
  bool uninstall = false;
  JavaOpaque children{MakeArrayList({})};
  std::optional<std::string> condition;
  JavaOpaque dependants;
  JavaOpaque dependencies;
  std::optional<std::string> description;
  std::optional<std::string> exclude_group;
  std::optional<std::string> group;
  std::optional<std::string> image_id;
  JavaOpaque install_groups{MakeHashSet({})};
  std::optional<std::string> lang_pack_id;
  std::optional<std::string> name;
  JavaOpaque on_deselect_packs{MakeHashMap({})};
  JavaOpaque on_select_packs{MakeHashMap({})};
  std::vector<OsModelRecord> os_constraints;  // written as an ArrayList
  std::optional<std::string> parent;
  JavaOpaque validators{MakeArrayList({})};

  bool operator==(const PackRecord&) const = default;
};

const JavaClassDescPtr& PackClassDesc();

JavaRef PackToJava(const PackRecord& pack);
bool PackFromJava(const JavaRef& ref, RecordDecodeContext* context, PackRecord* out,
                  std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_PACK_RECORD_H_
