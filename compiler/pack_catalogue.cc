/*
 * Turns scanned packs into archive records and stream plans. Each pack's spec and entries are
 * copied into plain records, BuildPackCatalogueRecords decides from them which files are stored,
 * and the indexes it returns are resolved to pointers into the caller's packs. The result is built
 * in a local and moved out at the end, so a failed build leaves the output as it was.
 */
#include "compiler/pack_catalogue.h"

#include <utility>

#include "archive/pack_catalogue_builder.h"

namespace tarvenix {

namespace {

PackRecord MakePack(const PackSpec& spec) {
  PackRecord pack;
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
  std::vector<CataloguePack> described;
  for (const ScannedPack& scanned : packs) {
    const PackSpec& spec = *scanned.spec;
    CataloguePack pack;
    pack.pack = MakePack(spec);
    for (const ExecutableSpec& exe : spec.executables) {
      pack.executables.push_back(MakeExecutable(exe));
    }
    for (const PackEntry& entry : scanned.entries) {
      CatalogueEntry described_entry;
      PackFileRecord& record = described_entry.record;
      record.is_directory = entry.is_directory;
      record.override_type = entry.override_type;
      record.blockable = Blockable::kNone;
      record.target_path = entry.target;
      record.mtime = entry.mtime_ms;
      described_entry.size = entry.size;
      // Device and inode together identify the file on disk, so two targets fed from one file, or
      // from hard links to it, carry equal sources.
      described_entry.source = {static_cast<uint64_t>(entry.device),
                                static_cast<uint64_t>(entry.inode)};
      pack.entries.push_back(std::move(described_entry));
    }
    described.push_back(std::move(pack));
  }

  PackCatalogue result;
  std::vector<PackStreamContents> streams;
  if (!BuildPackCatalogueRecords(described, &result.packs, &streams, err)) return false;
  for (size_t p = 0; p < streams.size(); ++p) {
    PackStreamPlan plan;
    plan.entry_name = std::move(streams[p].entry_name);
    plan.length = streams[p].length;
    // The indexes count the entries of the pack at the same position, which holds because
    // `described` was filled one to one and in order. The pointers refer to the caller's vector,
    // so it must outlive the plans unchanged.
    for (size_t index : streams[p].stored) plan.stored.push_back(&packs[p].entries[index]);
    result.streams.push_back(std::move(plan));
  }
  *out = std::move(result);
  return true;
}

}  // namespace tarvenix
