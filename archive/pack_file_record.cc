#include "archive/pack_file_record.h"

#include <utility>

#include "archive/collections.h"
#include "archive/object_stream_format.h"

namespace tarvenix {
namespace {

// A linked record names the stored copy, which is never linked itself; a few
// levels allow for that and stop a chain of references from being copied
// again at every level.
constexpr int kMaxLinkDepth = 4;

const std::vector<std::string_view>& OverrideTypeNames() {
  static const std::vector<std::string_view> names = {"OVERRIDE_FALSE", "OVERRIDE_TRUE",
                                                      "OVERRIDE_ASK_FALSE", "OVERRIDE_ASK_TRUE",
                                                      "OVERRIDE_UPDATE"};
  return names;
}

const std::vector<std::string_view>& OverrideTypeSpellings() {
  static const std::vector<std::string_view> spellings = {"false", "true", "askfalse", "asktrue",
                                                          "update"};
  return spellings;
}

const std::vector<std::string_view>& BlockableNames() {
  static const std::vector<std::string_view> names = {"BLOCKABLE_NONE", "BLOCKABLE_AUTO",
                                                      "BLOCKABLE_FORCE"};
  return names;
}

}  // namespace

std::string_view OverrideTypeName(OverrideType type) {
  return OverrideTypeNames()[static_cast<size_t>(type)];
}

std::string_view BlockableName(Blockable blockable) {
  return BlockableNames()[static_cast<size_t>(blockable)];
}

std::string_view OverrideTypeSpelling(OverrideType type) {
  return OverrideTypeSpellings()[static_cast<size_t>(type)];
}

std::optional<OverrideType> OverrideTypeFromSpelling(std::string_view spelling) {
  const std::vector<std::string_view>& spellings = OverrideTypeSpellings();
  for (size_t i = 0; i < spellings.size(); ++i) {
    if (spellings[i] == spelling) return static_cast<OverrideType>(i);
  }
  return std::nullopt;
}

bool PackFileLink::operator==(const PackFileLink& other) const {
  if (!record || !other.record) return !record && !other.record;
  return record == other.record || *record == *other.record;
}

const JavaClassDescPtr& PackFileClassDesc() {
  static const JavaClassDescPtr desc = MakeClassDesc(
      std::string(kPackFileClassName), kPackFileSerialVersion, kScSerializable,
      {PrimitiveField('I', "instanceId"), PrimitiveField('Z', "isDirectory"),
       PrimitiveField('J', "length"), PrimitiveField('J', "mtime"),
       PrimitiveField('Z', "pack200Jar"), PrimitiveField('J', "size"),
       PrimitiveField('J', "streamOffset"), ObjectField("additionals", "Ljava/util/Map;"),
       ObjectField("blockable", "Lcom/izforge/izpack/api/data/Blockable;"),
       ObjectField("condition", "Ljava/lang/String;"),
       ObjectField("linkedPackFile", "Lcom/izforge/izpack/api/data/PackFile;"),
       ObjectField("osConstraints", "Ljava/util/List;"),
       ObjectField("override", "Lcom/izforge/izpack/api/data/OverrideType;"),
       ObjectField("overrideRenameTo", "Ljava/lang/String;"),
       ObjectField("pack200Properties", "Ljava/util/Map;"),
       ObjectField("packedFile", "Ljava/io/File;"),
       ObjectField("relativePath", "Ljava/lang/String;"),
       ObjectField("streamResourceName", "Ljava/lang/String;"),
       ObjectField("targetPath", "Ljava/lang/String;")});
  return desc;
}

const JavaClassDescPtr& OverrideTypeClassDesc() {
  static const JavaClassDescPtr desc = MakeEnumClassDesc(std::string(kOverrideTypeClassName));
  return desc;
}

const JavaClassDescPtr& BlockableClassDesc() {
  static const JavaClassDescPtr desc = MakeEnumClassDesc(std::string(kBlockableClassName));
  return desc;
}

JavaRef PackFileToJava(const PackFileRecord& file, JavaRef* packed_file) {
  JavaRef file_node = file.packed_file ? MakeFile(*file.packed_file) : JavaRef();
  if (packed_file != nullptr) *packed_file = file_node;
  JavaRef linked =
      file.linked_pack_file.record ? PackFileToJava(*file.linked_pack_file.record) : JavaRef();
  return JavaObjectBuilder(PackFileClassDesc())
      .SetInt("instanceId", file.instance_id)
      .SetBool("isDirectory", file.is_directory)
      .SetLong("length", file.length)
      .SetLong("mtime", file.mtime)
      .SetBool("pack200Jar", file.pack200_jar)
      .SetLong("size", file.size)
      .SetLong("streamOffset", file.stream_offset)
      .SetRef("additionals", OpaqueToJava(file.additionals))
      .SetRef("blockable",
              MakeJavaEnum(BlockableClassDesc(), std::string(BlockableName(file.blockable))))
      .SetString("condition", file.condition)
      .SetRef("linkedPackFile", linked)
      .SetRef("osConstraints", OsModelListToJava(file.os_constraints))
      .SetRef("override", MakeJavaEnum(OverrideTypeClassDesc(),
                                       std::string(OverrideTypeName(file.override_type))))
      .SetString("overrideRenameTo", file.override_rename_to)
      .SetRef("pack200Properties", OpaqueToJava(file.pack200_properties))
      .SetRef("packedFile", file_node)
      .SetString("relativePath", file.relative_path)
      .SetString("streamResourceName", file.stream_resource_name)
      .SetString("targetPath", file.target_path)
      .Build();
}

bool PackFileFromJava(const JavaRef& ref, RecordDecodeContext* context, PackFileRecord* out,
                      std::string* err, JavaRef* packed_file) {
  const JavaObject* object = ExpectJavaObject(ref, *PackFileClassDesc(), "PackFile", err);
  if (object == nullptr) return false;
  JavaFieldReader f(*object, context);
  PackFileRecord file;
  size_t blockable = 0, override_type = 0;
  JavaRef linked, os_constraints, file_node;
  bool ok =
      f.Int("instanceId", &file.instance_id, err) &&
      f.Bool("isDirectory", &file.is_directory, err) && f.Long("length", &file.length, err) &&
      f.Long("mtime", &file.mtime, err) && f.Bool("pack200Jar", &file.pack200_jar, err) &&
      f.Long("size", &file.size, err) && f.Long("streamOffset", &file.stream_offset, err) &&
      f.Opaque("additionals", &file.additionals, err) &&
      f.EnumIndex("blockable", kBlockableClassName, BlockableNames(), &blockable, err) &&
      f.String("condition", &file.condition, err) && f.Ref("linkedPackFile", &linked, err) &&
      f.Ref("osConstraints", &os_constraints, err) &&
      OsModelListFromJava(os_constraints, context, f.Where("osConstraints"), &file.os_constraints,
                          err) &&
      f.EnumIndex("override", kOverrideTypeClassName, OverrideTypeNames(), &override_type, err) &&
      f.String("overrideRenameTo", &file.override_rename_to, err) &&
      f.Opaque("pack200Properties", &file.pack200_properties, err) &&
      f.Ref("packedFile", &file_node, err) && f.String("relativePath", &file.relative_path, err) &&
      f.String("streamResourceName", &file.stream_resource_name, err) &&
      f.String("targetPath", &file.target_path, err);
  if (!ok) return false;
  file.blockable = static_cast<Blockable>(blockable);
  file.override_type = static_cast<OverrideType>(override_type);
  if (file_node) {
    std::string path;
    if (!DecodeFile(file_node, &path, err)) return FailWithContext(f.Where("packedFile"), err);
    if (!context->Charge(path.size(), err)) return FailWithContext(f.Where("packedFile"), err);
    file.packed_file = std::move(path);
  }
  if (linked) {
    if (context->depth >= kMaxLinkDepth) {
      *err = f.Where("linkedPackFile") + ": linked files nested more than " +
             std::to_string(kMaxLinkDepth) + " deep";
      return false;
    }
    auto record = std::make_shared<PackFileRecord>();
    ++context->depth;
    bool linked_ok = context->Charge(kRecordElementCost, err) &&
                     PackFileFromJava(linked, context, record.get(), err);
    --context->depth;
    if (!linked_ok) return FailWithContext(f.Where("linkedPackFile"), err);
    file.linked_pack_file.record = std::move(record);
  }
  if (packed_file != nullptr) *packed_file = file_node;
  *out = std::move(file);
  return true;
}

}  // namespace tarvenix
