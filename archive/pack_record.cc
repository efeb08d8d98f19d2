/*
 * Converts PackRecord to and from the Java object form of a Pack. A single field table supplies
 * the class descriptor, the writer and the reader, so the three cannot drift apart. No field here
 * needs decoding by hand, so reading is one pass over the table.
 */
#include "archive/pack_record.h"

#include <utility>

#include "archive/object_stream_format.h"
#include "archive/record_field_table.h"

namespace tarvenix {

namespace {

// The seven primitive fields come first, then the references, each group sorted by name. A new
// field belongs at its sorted place, and its type string becomes part of the class description.
const RecordFieldTable<PackRecord>& PackFields() {
  using R = PackRecord;
  static const RecordFieldTable<PackRecord> fields = {
      LongField("fileSize", &R::file_size),
      BoolField("hidden", &R::hidden),
      BoolField("loose", &R::loose),
      BoolField("preselected", &R::preselected),
      BoolField("required", &R::required),
      LongField("size", &R::size),
      BoolField("uninstall", &R::uninstall),
      OpaqueField("children", "Ljava/util/List;", &R::children),
      StringField("condition", &R::condition),
      OpaqueField("dependants", "Ljava/util/List;", &R::dependants),
      OpaqueField("dependencies", "Ljava/util/List;", &R::dependencies),
      StringField("description", &R::description),
      StringField("excludeGroup", &R::exclude_group),
      StringField("group", &R::group),
      StringField("imageId", &R::image_id),
      OpaqueField("installGroups", "Ljava/util/HashSet;", &R::install_groups),
      StringField("langPackId", &R::lang_pack_id),
      StringField("name", &R::name),
      OpaqueField("onDeselectPacks", "Ljava/util/HashMap;", &R::on_deselect_packs),
      OpaqueField("onSelectPacks", "Ljava/util/HashMap;", &R::on_select_packs),
      ConvertedField("osConstraints", "Ljava/util/List;", &R::os_constraints, OsModelListToJava,
                     OsModelListFromJava),
      StringField("parent", &R::parent),
      OpaqueField("validators", "Ljava/util/List;", &R::validators),
  };
  return fields;
}

}  // namespace

// Built once, on first use; writing and reading both refer to this one descriptor.
const JavaClassDescPtr& PackClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(std::string(kPackClassName), kPackSerialVersion, kScSerializable,
                    PackFields().Declarations());
  return desc;
}

JavaRef PackToJava(const PackRecord& pack) {
  JavaObjectBuilder builder(PackClassDesc());
  PackFields().Write(pack, &builder);
  return builder.Build();
}

// The class is checked before any field is read, and *out is assigned only once the whole table
// has been read.
bool PackFromJava(const JavaRef& ref, RecordDecodeContext* context, PackRecord* out,
                  std::string* err) {
  const JavaObject* object = ExpectJavaObject(ref, *PackClassDesc(), "Pack", err);
  if (object == nullptr) return false;
  PackRecord pack;
  if (!PackFields().Read(JavaFieldReader(*object, context), &pack, err)) return false;
  *out = std::move(pack);
  return true;
}

}  // namespace tarvenix
