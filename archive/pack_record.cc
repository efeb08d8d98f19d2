#include "archive/pack_record.h"

#include <utility>

#include "archive/object_stream_format.h"

namespace tarvenix {

const JavaClassDescPtr& PackClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(std::string(kPackClassName), kPackSerialVersion, kScSerializable,
                    {PrimitiveField('J', "fileSize"),
                     PrimitiveField('Z', "hidden"),
                     PrimitiveField('Z', "loose"),
                     PrimitiveField('Z', "preselected"),
                     PrimitiveField('Z', "required"),
                     PrimitiveField('J', "size"),
                     PrimitiveField('Z', "uninstall"),
                     ObjectField("children", "Ljava/util/List;"),
                     ObjectField("condition", "Ljava/lang/String;"),
                     ObjectField("dependants", "Ljava/util/List;"),
                     ObjectField("dependencies", "Ljava/util/List;"),
                     ObjectField("description", "Ljava/lang/String;"),
                     ObjectField("excludeGroup", "Ljava/lang/String;"),
                     ObjectField("group", "Ljava/lang/String;"),
                     ObjectField("imageId", "Ljava/lang/String;"),
                     ObjectField("installGroups", "Ljava/util/HashSet;"),
                     ObjectField("langPackId", "Ljava/lang/String;"),
                     ObjectField("name", "Ljava/lang/String;"),
                     ObjectField("onDeselectPacks", "Ljava/util/HashMap;"),
                     ObjectField("onSelectPacks", "Ljava/util/HashMap;"),
                     ObjectField("osConstraints", "Ljava/util/List;"),
                     ObjectField("parent", "Ljava/lang/String;"),
                     ObjectField("validators", "Ljava/util/List;")});
  return desc;
}

JavaRef PackToJava(const PackRecord& pack) {
  return JavaObjectBuilder(PackClassDesc())
      .SetLong("fileSize", pack.file_size)
      .SetBool("hidden", pack.hidden)
      .SetBool("loose", pack.loose)
      .SetBool("preselected", pack.preselected)
      .SetBool("required", pack.required)
      .SetLong("size", pack.size)
      .SetBool("uninstall", pack.uninstall)
      .SetRef("children", OpaqueToJava(pack.children))
      .SetString("condition", pack.condition)
      .SetRef("dependants", OpaqueToJava(pack.dependants))
      .SetRef("dependencies", OpaqueToJava(pack.dependencies))
      .SetString("description", pack.description)
      .SetString("excludeGroup", pack.exclude_group)
      .SetString("group", pack.group)
      .SetString("imageId", pack.image_id)
      .SetRef("installGroups", OpaqueToJava(pack.install_groups))
      .SetString("langPackId", pack.lang_pack_id)
      .SetString("name", pack.name)
      .SetRef("onDeselectPacks", OpaqueToJava(pack.on_deselect_packs))
      .SetRef("onSelectPacks", OpaqueToJava(pack.on_select_packs))
      .SetRef("osConstraints", OsModelListToJava(pack.os_constraints))
      .SetString("parent", pack.parent)
      .SetRef("validators", OpaqueToJava(pack.validators))
      .Build();
}

bool PackFromJava(const JavaRef& ref, RecordDecodeContext* context, PackRecord* out,
                  std::string* err) {
  const JavaObject* object = ExpectJavaObject(ref, *PackClassDesc(), "Pack", err);
  if (object == nullptr) return false;
  JavaFieldReader f(*object, context);
  PackRecord pack;
  JavaRef os_constraints;
  bool ok = f.Long("fileSize", &pack.file_size, err) && f.Bool("hidden", &pack.hidden, err) &&
            f.Bool("loose", &pack.loose, err) && f.Bool("preselected", &pack.preselected, err) &&
            f.Bool("required", &pack.required, err) && f.Long("size", &pack.size, err) &&
            f.Bool("uninstall", &pack.uninstall, err) &&
            f.Opaque("children", &pack.children, err) &&
            f.String("condition", &pack.condition, err) &&
            f.Opaque("dependants", &pack.dependants, err) &&
            f.Opaque("dependencies", &pack.dependencies, err) &&
            f.String("description", &pack.description, err) &&
            f.String("excludeGroup", &pack.exclude_group, err) &&
            f.String("group", &pack.group, err) && f.String("imageId", &pack.image_id, err) &&
            f.Opaque("installGroups", &pack.install_groups, err) &&
            f.String("langPackId", &pack.lang_pack_id, err) && f.String("name", &pack.name, err) &&
            f.Opaque("onDeselectPacks", &pack.on_deselect_packs, err) &&
            f.Opaque("onSelectPacks", &pack.on_select_packs, err) &&
            f.Ref("osConstraints", &os_constraints, err) &&
            OsModelListFromJava(os_constraints, context, f.Where("osConstraints"),
                                &pack.os_constraints, err) &&
            f.String("parent", &pack.parent, err) && f.Opaque("validators", &pack.validators, err);
  if (!ok) return false;
  *out = std::move(pack);
  return true;
}

}  // namespace tarvenix
