#include "archive/pack_info_record.h"

#include <utility>

#include "archive/object_stream_format.h"

namespace tarvenix {

const JavaClassDescPtr& PackInfoClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(std::string(kPackInfoClassName), kPackInfoSerialVersion, kScSerializable,
                    {ObjectField("executables", "Ljava/util/List;"),
                     ObjectField("files", "Ljava/util/LinkedHashMap;"),
                     ObjectField("pack", "Lcom/izforge/izpack/api/data/Pack;"),
                     ObjectField("parsables", "Ljava/util/List;"),
                     ObjectField("updateChecks", "Ljava/util/List;")});
  return desc;
}

JavaRef PackInfoToJava(const PackInfoRecord& info) {
  JavaEntries files;
  files.reserve(info.files.size());
  for (const PackFileRecord& file : info.files) {
    JavaRef packed_file;
    JavaRef key = PackFileToJava(file, &packed_file);
    // The value is the key's own File object, which the stream then holds as
    // a back-reference.
    files.emplace_back(std::move(key), std::move(packed_file));
  }
  return JavaObjectBuilder(PackInfoClassDesc())
      .SetRef("executables", ListToJava(info.executables, ExecutableFileToJava))
      .SetRef("files", MakeLinkedHashMap(std::move(files)))
      .SetRef("pack", PackToJava(info.pack))
      .SetRef("parsables", OpaqueToJava(info.parsables))
      .SetRef("updateChecks", OpaqueToJava(info.update_checks))
      .Build();
}

bool PackInfoFromJava(const JavaRef& ref, RecordDecodeContext* context, PackInfoRecord* out,
                      std::string* err) {
  const JavaObject* object = ExpectJavaObject(ref, *PackInfoClassDesc(), "PackInfo", err);
  if (object == nullptr) return false;
  JavaFieldReader f(*object, context);
  PackInfoRecord info;
  JavaRef executables, files, pack;
  if (!f.Ref("executables", &executables, err) || !f.Ref("files", &files, err) ||
      !f.Ref("pack", &pack, err) || !f.Opaque("parsables", &info.parsables, err) ||
      !f.Opaque("updateChecks", &info.update_checks, err)) {
    return false;
  }
  if (!PackFromJava(pack, context, &info.pack, err)) return FailWithContext(f.Where("pack"), err);
  const std::string pack_name = info.pack.name.value_or("(unnamed)");

  std::vector<JavaRef> elements;
  if (!ListElementsFromJava(executables, context, f.Where("executables"), &elements, err)) {
    return false;
  }
  for (size_t i = 0; i < elements.size(); ++i) {
    ExecutableFileRecord executable;
    if (!ExecutableFileFromJava(elements[i], context, &executable, err)) {
      return FailWithContext("pack " + pack_name + " executable " + std::to_string(i + 1), err);
    }
    info.executables.push_back(std::move(executable));
  }

  JavaEntries entries;
  if (!DecodeMap(files, &entries, err) ||
      !context->Charge(entries.size() * kRecordElementCost, err)) {
    return FailWithContext(f.Where("files"), err);
  }
  info.files.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string where = "pack " + pack_name + " file " + std::to_string(i + 1);
    PackFileRecord file;
    JavaRef packed_file;
    if (!PackFileFromJava(entries[i].first, context, &file, err, &packed_file)) {
      return FailWithContext(where, err);
    }
    const JavaRef& value = entries[i].second;
    if (value != packed_file) {
      std::string path;
      bool same_path =
          value && file.packed_file && DecodeFile(value, &path, err) && path == *file.packed_file;
      if (!same_path) {
        *err = where + ": the map's value is not the file's packedFile";
        return false;
      }
    }
    info.files.push_back(std::move(file));
  }
  *out = std::move(info);
  return true;
}

bool EncodePackCatalogue(const std::vector<PackInfoRecord>& packs, std::string* out,
                         std::string* err) {
  return EncodeRecordListStream(packs, PackInfoToJava, kPackCatalogueResourceName, out, err);
}

bool DecodePackCatalogue(std::string_view data, std::vector<PackInfoRecord>* out,
                         std::string* err) {
  return DecodeRecordListStream(data, kPackCatalogueResourceName, "", PackInfoFromJava, out, err);
}

}  // namespace tarvenix
