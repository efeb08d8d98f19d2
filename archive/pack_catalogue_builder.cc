/*
 * Turns described packs into catalogue records plus a plan of what each pack's stream holds, in
 * two passes per pack. The first pass classifies the entries as directory, linked or stored and
 * hands that list to LayOutPackStream; the second builds the file records from the entries, the
 * returned offsets and the links. The map from source to stored copy is shared by the packs and
 * grows only after a pack is finished, so pack order decides which pack stores a payload file and
 * which ones link to it. Results collect in locals and reach the caller's vectors only on success.
 */
#include "archive/pack_catalogue_builder.h"

#include <map>
#include <memory>
#include <string_view>

#include "archive/pack_stream_layout.h"
#include "archive/pack_stream_reader.h"

namespace tarvenix {
namespace {

constexpr std::string_view kInstallPathPrefix = "$INSTALL_PATH/";

// "$INSTALL_PATH/db/b" becomes "db/b", while "/tmp/raw" has no such prefix and passes through
// unchanged.
std::string PackedFileOf(const std::string& target) {
  std::string_view t = target;
  if (t.starts_with(kInstallPathPrefix)) t.remove_prefix(kInstallPathPrefix.size());
  return std::string(t);
}

}  // namespace

bool BuildPackCatalogueRecords(const std::vector<CataloguePack>& packs,
                               std::vector<PackInfoRecord>* records,
                               std::vector<PackStreamContents>* streams, std::string* err) {
  std::vector<PackInfoRecord> result;
  std::vector<PackStreamContents> contents;
  // The stored copy of each payload file, by its source.
  std::map<std::pair<uint64_t, uint64_t>, std::shared_ptr<const PackFileRecord>> stored_by_source;
  int32_t next_instance_id = 0;
  for (const CataloguePack& described : packs) {
    const std::string pack_name = described.pack.name.value_or("");
    const std::string stream_name = PackStreamResourceName(pack_name);
    PackStreamContents stream;
    stream.entry_name = "resources/" + stream_name;

    // Both vectors get one element per entry, so the second pass can use one index for entries,
    // links and layout.offsets.
    std::vector<PackLayoutRecord> layout_records;
    std::vector<std::shared_ptr<const PackFileRecord>> links;
    for (const CatalogueEntry& entry : described.entries) {
      PackLayoutRecord layout;
      std::shared_ptr<const PackFileRecord> link;
      if (entry.record.is_directory) {
        layout.kind = PackRecordKind::kDirectory;
      } else if (auto it = stored_by_source.find(entry.source); it != stored_by_source.end()) {
        layout.kind = PackRecordKind::kLinkedFile;
        link = it->second;
      } else {
        layout.kind = PackRecordKind::kStoredFile;
        // A linked entry's own size is not used; its sizes come from the stored copy.
        layout.size = entry.size;
      }
      layout_records.push_back(layout);
      links.push_back(std::move(link));
    }
    PackStreamLayout layout;
    if (!LayOutPackStream(layout_records, &layout, err)) {
      *err = "pack '" + pack_name + "': " + *err;
      return false;
    }

    PackInfoRecord info;
    int64_t pack_size = 0;
    std::vector<size_t> newly_stored;
    for (size_t i = 0; i < described.entries.size(); ++i) {
      const CatalogueEntry& entry = described.entries[i];
      PackFileRecord file = entry.record;
      // The counter lives outside the pack loop: after a first pack of four entries the second
      // pack starts at id 4.
      file.instance_id = next_instance_id++;
      file.packed_file = PackedFileOf(file.target_path.value_or(""));
      file.stream_offset = layout.offsets[i];
      if (links[i]) {
        const PackFileRecord& stored = *links[i];
        file.length = stored.length;
        file.size = stored.size;
        // Replaces the mtime this pack described, since the bytes installed are those of the
        // stored copy. Target path, condition and override type stay this pack's own.
        file.mtime = stored.mtime;
        file.linked_pack_file.record = links[i];
      } else {
        file.length = file.is_directory ? 0 : static_cast<int64_t>(entry.size);
        file.size = file.length;
        if (!file.is_directory) {
          file.stream_resource_name = stream_name;
          stream.stored.push_back(i);
          newly_stored.push_back(i);
        }
      }
      // Linked files count here but not in stream.length: linking 5 bytes and storing 7 gives a
      // pack size of 12 and a stream of 7.
      pack_size += file.length;
      info.files.push_back(std::move(file));
    }
    // Only after the whole pack, so that a file given twice in one pack is
    // stored twice rather than linked to its own pack.
    for (size_t index : newly_stored) {
      // emplace keeps the first copy when a source was stored twice in this pack. The record is
      // copied into shared ownership, so links stay valid after info is moved away.
      stored_by_source.emplace(described.entries[index].source,
                               std::make_shared<const PackFileRecord>(info.files[index]));
    }
    stream.length = layout.length;
    info.pack = described.pack;
    info.pack.size = info.pack.file_size = pack_size;
    info.executables = described.executables;
    result.push_back(std::move(info));
    contents.push_back(std::move(stream));
  }
  *records = std::move(result);
  *streams = std::move(contents);
  return true;
}

}  // namespace tarvenix
