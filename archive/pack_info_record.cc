/*
 * Converts the pack catalogue between PackInfoRecord values and the stream of the packs.info
 * resource. Writing goes through the field table, whose entries call the converters for the pack,
 * its executables and its files. Reading takes the pack first, then the executables, then the
 * files, with one RecordDecodeContext passed to every step. Both directions keep the tie between a
 * file and its map entry: the writer reuses the file's own File node as the value, and the reader
 * checks that the two agree.
 */
#include "archive/pack_info_record.h"

#include <utility>

#include "archive/object_stream_format.h"
#include "archive/record_field_table.h"

namespace tarvenix {

namespace {

// Decoded after the table: the pack comes first, since the messages about
// executables and files name it.
constexpr std::string_view kExecutablesField = "executables";
constexpr std::string_view kFilesField = "files";
constexpr std::string_view kPackField = "pack";

// A linked map keeps insertion order, so the installation order of the records survives. A record
// without packed_file gets a null value.
JavaRef FilesToJava(const std::vector<PackFileRecord>& records) {
  JavaEntries files;
  files.reserve(records.size());
  for (const PackFileRecord& file : records) {
    JavaRef packed_file;
    JavaRef key = PackFileToJava(file, &packed_file);
    // The value is the key's own File object, which the stream then holds as
    // a back-reference.
    files.emplace_back(std::move(key), std::move(packed_file));
  }
  return MakeLinkedHashMap(std::move(files));
}

// The table lists the fields in serialized order, by name. That differs from the decoding order,
// which PackInfoFromJava sets by itself.
const RecordFieldTable<PackInfoRecord>& PackInfoFields() {
  using R = PackInfoRecord;
  static const RecordFieldTable<PackInfoRecord> fields = {
      LaterDecodedField<R>(
          std::string(kExecutablesField), "Ljava/util/List;",
          [](const R& info) { return ListToJava(info.executables, ExecutableFileToJava); }),
      LaterDecodedField<R>(std::string(kFilesField), "Ljava/util/LinkedHashMap;",
                           [](const R& info) { return FilesToJava(info.files); }),
      LaterDecodedField<R>(std::string(kPackField), ClassSignature(kPackClassName),
                           [](const R& info) { return PackToJava(info.pack); }),
      OpaqueField("parsables", "Ljava/util/List;", &R::parsables),
      OpaqueField("updateChecks", "Ljava/util/List;", &R::update_checks),
  };
  return fields;
}

}  // namespace

const JavaClassDescPtr& PackInfoClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(std::string(kPackInfoClassName), kPackInfoSerialVersion, kScSerializable,
                    PackInfoFields().Declarations());
  return desc;
}

JavaRef PackInfoToJava(const PackInfoRecord& info) {
  JavaObjectBuilder builder(PackInfoClassDesc());
  PackInfoFields().Write(info, &builder);
  return builder.Build();
}

// Fills a local record and moves it to *out last, so the caller never sees a half-decoded pack.
bool PackInfoFromJava(const JavaRef& ref, RecordDecodeContext* context, PackInfoRecord* out,
                      std::string* err) {
  const JavaObject* object = ExpectJavaObject(ref, *PackInfoClassDesc(), "PackInfo", err);
  if (object == nullptr) return false;
  JavaFieldReader f(*object, context);
  PackInfoRecord info;
  JavaRef executables, files, pack;
  // Only fetches the three nodes; their contents are decoded below in the order the messages need.
  if (!PackInfoFields().Read(f, &info, err) || !f.Ref(kExecutablesField, &executables, err) ||
      !f.Ref(kFilesField, &files, err) || !f.Ref(kPackField, &pack, err)) {
    return false;
  }
  if (!PackFromJava(pack, context, &info.pack, err)) {
    return FailWithContext(f.Where(kPackField), err);
  }
  // A pack without a name is still legible in messages, as in "pack (unnamed) file 3".
  const std::string pack_name = info.pack.name.value_or("(unnamed)");

  std::vector<JavaRef> elements;
  if (!ListElementsFromJava(executables, context, f.Where(kExecutablesField), &elements, err)) {
    return false;
  }
  // Messages count from 1, so element 0 is reported as executable 1.
  for (size_t i = 0; i < elements.size(); ++i) {
    ExecutableFileRecord executable;
    if (!ExecutableFileFromJava(elements[i], context, &executable, err)) {
      return FailWithContext("pack " + pack_name + " executable " + std::to_string(i + 1), err);
    }
    info.executables.push_back(std::move(executable));
  }

  JavaEntries entries;
  // The map must be decoded before its size can be charged, and the charge precedes the reserve,
  // so a refused count costs no allocation for records.
  if (!DecodeMap(files, &entries, err) ||
      !context->Charge(entries.size() * kRecordElementCost, err)) {
    return FailWithContext(f.Where(kFilesField), err);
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
    // Compares node identity first, the usual case when the value is a back-reference. Two null
    // references also match, which accepts a file without packedFile whose value is null.
    if (value != packed_file) {
      std::string path;
      // Separate File objects pass if their paths are equal. If just one side is null, or the
      // value is not a readable File, the entry is rejected, and the message below replaces the
      // one DecodeFile may have left.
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

// Decodes the packs with PackInfoFromJava, so its checks, the one on map values included, apply to
// a catalogue read from a stream.
bool DecodePackCatalogue(std::string_view data, std::vector<PackInfoRecord>* out,
                         std::string* err) {
  return DecodeRecordListStream(data, kPackCatalogueResourceName, "", PackInfoFromJava, out, err);
}

}  // namespace tarvenix
