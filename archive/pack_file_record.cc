/*
 * Converts PackFileRecord to and from the Java object form of a PackFile. One field table drives
 * the class descriptor, the writing and the reading of most fields. linkedPackFile and packedFile
 * are written through the table but decoded by hand after it, because the first recurses under a
 * depth limit and the node of the second is also handed to the caller. Writing recurses as well,
 * through the table's entry for the link.
 */
#include "archive/pack_file_record.h"

#include <utility>

#include "archive/collections.h"
#include "archive/object_stream_format.h"
#include "archive/record_field_table.h"

namespace tarvenix {
namespace {

// A linked record names the stored copy, which is never linked itself; a few
// levels allow for that and stop a chain of references from being copied
// again at every level.
constexpr int kMaxLinkDepth = 4;

// Indexed by the enum's numeric value: kAskTrue is 3 and element 3 is "OVERRIDE_ASK_TRUE". The
// list and the enum must be changed together, or records would be written with another type's
// name.
const std::vector<std::string_view>& OverrideTypeNames() {
  static const std::vector<std::string_view> names = {"OVERRIDE_FALSE", "OVERRIDE_TRUE",
                                                      "OVERRIDE_ASK_FALSE", "OVERRIDE_ASK_TRUE",
                                                      "OVERRIDE_UPDATE"};
  return names;
}

// Runs parallel to OverrideType too, and serves both directions: kUpdate is 4 and gives "update",
// and "update" is found at index 4.
const std::vector<std::string_view>& OverrideTypeSpellings() {
  static const std::vector<std::string_view> spellings = {"false", "true", "askfalse", "asktrue",
                                                          "update"};
  return spellings;
}

// Follows the order of Blockable, so kForce, value 2, maps to the last name.
const std::vector<std::string_view>& BlockableNames() {
  static const std::vector<std::string_view> names = {"BLOCKABLE_NONE", "BLOCKABLE_AUTO",
                                                      "BLOCKABLE_FORCE"};
  return names;
}

// Decoded after the table: the link is a record of its own, nested to a
// bounded depth, and the file's node is handed to the pack's file map.
constexpr std::string_view kLinkedPackFileField = "linkedPackFile";
// Shared by the table entry and the lookups below, so that writing and reading name the same
// field.
constexpr std::string_view kPackedFileField = "packedFile";

// Entries stand in the serialized field order: primitives first, then references, each group
// sorted by name. The class descriptor takes its declarations from here, so moving, renaming or
// retyping an entry changes the class description that is written.
const RecordFieldTable<PackFileRecord>& PackFileFields() {
  using R = PackFileRecord;
  static const RecordFieldTable<PackFileRecord> fields = {
      IntField("instanceId", &R::instance_id),
      BoolField("isDirectory", &R::is_directory),
      LongField("length", &R::length),
      LongField("mtime", &R::mtime),
      BoolField("pack200Jar", &R::pack200_jar),
      LongField("size", &R::size),
      LongField("streamOffset", &R::stream_offset),
      OpaqueField("additionals", "Ljava/util/Map;", &R::additionals),
      EnumField("blockable", BlockableClassDesc, BlockableNames, &R::blockable),
      StringField("condition", &R::condition),
      LaterDecodedField<R>(std::string(kLinkedPackFileField), ClassSignature(kPackFileClassName),
                           [](const R& file) {
                             // Builds the stored copy anew as a full object for each link; a file
                             // without a link gives a null reference.
                             return file.linked_pack_file.record
                                        ? PackFileToJava(*file.linked_pack_file.record)
                                        : JavaRef();
                           }),
      ConvertedField("osConstraints", "Ljava/util/List;", &R::os_constraints, OsModelListToJava,
                     OsModelListFromJava),
      EnumField("override", OverrideTypeClassDesc, OverrideTypeNames, &R::override_type),
      StringField("overrideRenameTo", &R::override_rename_to),
      OpaqueField("pack200Properties", "Ljava/util/Map;", &R::pack200_properties),
      LaterDecodedField<R>(
          std::string(kPackedFileField), "Ljava/io/File;",
          [](const R& file) { return file.packed_file ? MakeFile(*file.packed_file) : JavaRef(); }),
      StringField("relativePath", &R::relative_path),
      StringField("streamResourceName", &R::stream_resource_name),
      StringField("targetPath", &R::target_path),
  };
  return fields;
}

}  // namespace

// The index is not range-checked, so type must be one of the declared enumerators. The two
// functions below rely on the same.
std::string_view OverrideTypeName(OverrideType type) {
  return OverrideTypeNames()[static_cast<size_t>(type)];
}

std::string_view BlockableName(Blockable blockable) {
  return BlockableNames()[static_cast<size_t>(blockable)];
}

std::string_view OverrideTypeSpelling(OverrideType type) {
  return OverrideTypeSpellings()[static_cast<size_t>(type)];
}

// The match is exact and case-sensitive: "asktrue" gives kAskTrue, while "AskTrue" or an empty
// string gives nullopt.
std::optional<OverrideType> OverrideTypeFromSpelling(std::string_view spelling) {
  const std::vector<std::string_view>& spellings = OverrideTypeSpellings();
  for (size_t i = 0; i < spellings.size(); ++i) {
    if (spellings[i] == spelling) return static_cast<OverrideType>(i);
  }
  return std::nullopt;
}

// Two unlinked files are equal, and a linked one never equals an unlinked one. The pointer test
// spares a deep comparison when both share one record; otherwise the records are compared by
// value, including links of their own.
bool PackFileLink::operator==(const PackFileLink& other) const {
  if (!record || !other.record) return !record && !other.record;
  return record == other.record || *record == *other.record;
}

// Built on the first call and shared afterwards. The table names the link's type by class
// signature instead of asking for this descriptor, so initializing the static does not re-enter
// this function.
const JavaClassDescPtr& PackFileClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(std::string(kPackFileClassName), kPackFileSerialVersion, kScSerializable,
                    PackFileFields().Declarations());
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

// The File node is taken back out of the finished object rather than built a second time, because
// the file map needs that very object as its value.
JavaRef PackFileToJava(const PackFileRecord& file, JavaRef* packed_file) {
  JavaObjectBuilder builder(PackFileClassDesc());
  PackFileFields().Write(file, &builder);
  JavaRef object = builder.Build();
  if (packed_file != nullptr) {
    *packed_file = std::get<JavaRef>(*object->AsObject()->FindField(kPackedFileField));
  }
  return object;
}

// Decodes into a local record and assigns *out and *packed_file at the end, so a failure leaves
// both as they were.
bool PackFileFromJava(const JavaRef& ref, RecordDecodeContext* context, PackFileRecord* out,
                      std::string* err, JavaRef* packed_file) {
  const JavaObject* object = ExpectJavaObject(ref, *PackFileClassDesc(), "PackFile", err);
  if (object == nullptr) return false;
  JavaFieldReader f(*object, context);
  PackFileRecord file;
  JavaRef linked, file_node;
  // Read fills the ordinary fields; the two later ones are fetched here only as nodes.
  if (!PackFileFields().Read(f, &file, err) || !f.Ref(kLinkedPackFileField, &linked, err) ||
      !f.Ref(kPackedFileField, &file_node, err)) {
    return false;
  }
  if (file_node) {
    std::string path;
    if (!DecodeFile(file_node, &path, err)) return FailWithContext(f.Where(kPackedFileField), err);
    if (!context->Charge(path.size(), err)) return FailWithContext(f.Where(kPackedFileField), err);
    file.packed_file = std::move(path);
  }
  if (linked) {
    // depth counts the links being followed at the moment. At 3 one more link is followed, and the
    // record it leads to fails if it has a link itself.
    if (context->depth >= kMaxLinkDepth) {
      *err = f.Where(kLinkedPackFileField) + ": linked files nested more than " +
             std::to_string(kMaxLinkDepth) + " deep";
      return false;
    }
    auto record = std::make_shared<PackFileRecord>();
    ++context->depth;
    // The charge comes first, so a refused one stops the work before the linked record is decoded.
    bool linked_ok = context->Charge(kRecordElementCost, err) &&
                     PackFileFromJava(linked, context, record.get(), err);
    // The context is shared with the caller and with later records, so depth is restored before
    // the result is checked, on failure as well as success.
    --context->depth;
    if (!linked_ok) return FailWithContext(f.Where(kLinkedPackFileField), err);
    file.linked_pack_file.record = std::move(record);
  }
  if (packed_file != nullptr) *packed_file = file_node;
  *out = std::move(file);
  return true;
}

}  // namespace tarvenix
