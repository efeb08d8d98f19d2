#include "compiler/pack_catalogue.h"

#include <map>
#include <memory>
#include <utility>

#include "archive/pack_stream_layout.h"
#include "archive/pack_stream_reader.h"

namespace tarvenix {

namespace {

constexpr std::string_view kInstallPathPrefix = "$INSTALL_PATH/";

PackRecord MakePack(const PackSpec& spec, int64_t size) {
  PackRecord pack;
  pack.file_size = size;
  pack.size = size;
  pack.hidden = spec.hidden;
  pack.loose = false;
  pack.preselected = spec.preselected;
  pack.required = spec.required;
  pack.uninstall = spec.uninstall;
  pack.description = spec.description;
  pack.name = spec.name;
  return pack;
}

ExecutableFileRecord MakeExecutable(const ExecutableSpec& spec) {
  ExecutableFileRecord exe;
  exe.execution_stage = static_cast<int32_t>(spec.stage);
  exe.keep_file = spec.keep_file;
  exe.on_failure = static_cast<int32_t>(spec.on_failure);
  exe.type = static_cast<int32_t>(spec.type);
  exe.arg_list = spec.args;
  exe.main_class = spec.main_class;
  exe.path = spec.path;
  return exe;
}

}  // namespace

bool BuildPackCatalogue(const std::vector<ScannedPack>& packs, PackCatalogue* out,
                        std::string* err) {
  PackCatalogue result;
  // The stored copy of each payload file, by its identity on disk.
  std::map<std::pair<dev_t, ino_t>, std::shared_ptr<const PackFileRecord>> stored_by_file;
  int32_t next_instance_id = 0;
  for (const ScannedPack& scanned : packs) {
    const PackSpec& spec = *scanned.spec;
    std::string stream_name = PackStreamResourceName(spec.name);
    PackStreamPlan plan;
    plan.entry_name = "resources/" + stream_name;

    std::vector<PackLayoutRecord> layout_records;
    std::vector<std::shared_ptr<const PackFileRecord>> links;
    for (const PackEntry& entry : scanned.entries) {
      PackLayoutRecord layout;
      std::shared_ptr<const PackFileRecord> link;
      if (entry.is_directory) {
        layout.kind = PackRecordKind::kDirectory;
      } else {
        auto it = stored_by_file.find({entry.device, entry.inode});
        if (it != stored_by_file.end()) {
          layout.kind = PackRecordKind::kLinkedFile;
          link = it->second;
        } else {
          layout.kind = PackRecordKind::kStoredFile;
          layout.size = entry.size;
        }
      }
      layout_records.push_back(layout);
      links.push_back(std::move(link));
    }
    PackStreamLayout layout;
    if (!LayOutPackStream(layout_records, &layout, err)) {
      *err = "pack '" + spec.name + "': " + *err;
      return false;
    }

    PackInfoRecord info;
    int64_t pack_size = 0;
    std::vector<std::pair<size_t, const PackEntry*>> newly_stored;
    for (size_t i = 0; i < scanned.entries.size(); ++i) {
      const PackEntry& entry = scanned.entries[i];
      PackFileRecord file;
      file.instance_id = next_instance_id++;
      file.is_directory = entry.is_directory;
      file.override_type = entry.override_type;
      file.blockable = Blockable::kNone;
      file.target_path = entry.target;
      file.packed_file = entry.target.substr(kInstallPathPrefix.size());
      file.stream_offset = layout.offsets[i];
      if (links[i]) {
        const PackFileRecord& stored = *links[i];
        file.length = stored.length;
        file.size = stored.size;
        file.mtime = stored.mtime;
        file.linked_pack_file.record = links[i];
      } else {
        file.length = entry.is_directory ? 0 : static_cast<int64_t>(entry.size);
        file.size = file.length;
        file.mtime = entry.mtime_ms;
        if (!entry.is_directory) {
          file.stream_resource_name = stream_name;
          plan.stored.push_back(&entry);
          newly_stored.emplace_back(info.files.size(), &entry);
        }
      }
      pack_size += file.length;
      info.files.push_back(std::move(file));
    }
    // Only after the whole pack, so that a file given twice in one pack is
    // stored twice rather than linked to its own pack.
    for (const auto& [index, entry] : newly_stored) {
      stored_by_file.emplace(std::make_pair(entry->device, entry->inode),
                             std::make_shared<const PackFileRecord>(info.files[index]));
    }
    plan.length = layout.length;
    info.pack = MakePack(spec, pack_size);
    for (const ExecutableSpec& exe : spec.executables) {
      info.executables.push_back(MakeExecutable(exe));
    }
    result.packs.push_back(std::move(info));
    result.streams.push_back(std::move(plan));
  }
  *out = std::move(result);
  return true;
}

}  // namespace tarvenix
