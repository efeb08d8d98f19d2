/*
 * Expands the items of the described packs into entries and gathers the errors of the whole
 * description before failing. A PackBuilder for each pack stats or lists the payload and keeps an
 * index by target, which finds duplicates and later serves the lookup of executables. The builders
 * share one CompileErrors, whose text becomes the error message.
 */
#include "compiler/pack_scanner.h"

#include <map>

#include "compiler/compile_errors.h"
#include "compiler/source_tree.h"

namespace tarvenix {

namespace {

// Fills one ScannedPack from one PackSpec. The index starts empty for each pack, so the same
// target in two packs is no conflict.
class PackBuilder {
 public:
  PackBuilder(const PackSpec& spec, ScannedPack* out, CompileErrors* errors)
      : out_(out), errors_(errors) {
    out_->spec = &spec;
  }

  // Passes on the result of CompileErrors::Add, so that a caller can report and leave in one
  // statement.
  bool Fail(int line, const std::string& what) { return errors_->Add(line, what); }

  // Adds one entry; with `skip_existing` a target that the pack already holds
  // is left as it is, unless the kinds differ.
  bool Add(PackEntry entry, bool skip_existing) {
    // The index takes the position that the entry is about to get. If the target is already there,
    // emplace changes nothing and `it` leads to the earlier entry.
    auto [it, inserted] = index_.emplace(entry.target, out_->entries.size());
    if (!inserted) {
      const PackEntry& old = out_->entries[it->second];
      // Two trees may therefore share directories, while a file against a directory still falls
      // through to the error.
      if (skip_existing && old.is_directory == entry.is_directory) return true;
      return Fail(entry.line, "target '" + entry.target + "' of pack '" + out_->spec->name +
                                  "' is already given at line " + std::to_string(old.line) +
                                  (old.is_directory == entry.is_directory ? ""
                                   : old.is_directory                     ? " as a directory"
                                                                          : " as a file"));
    }
    if (!entry.is_directory) out_->total_size += entry.size;
    out_->entries.push_back(std::move(entry));
    return true;
  }

  bool AddItem(const PackItem& item) {
    std::string why;
    if (item.kind == PackItem::Kind::kFile) {
      SourceEntry src;
      if (!StatSource(item.source, &src, &why)) return Fail(item.line, "payload file " + why);
      if (src.is_directory) {
        return Fail(item.line, "payload file " + item.source + " is a directory (use <tree>)");
      }
      return Add(MakeEntry(item, src, item.target), false);
    }
    std::vector<SourceEntry> listing;
    if (!ListSourceTree(item.source, &listing, &why)) {
      return Fail(item.line, "payload tree " + why);
    }
    for (const SourceEntry& src : listing) {
      // Target "$INSTALL_PATH" and relative path "a/B.txt" give "$INSTALL_PATH/a/B.txt". The first
      // conflict ends this tree, but entries added before it stay.
      if (!Add(MakeEntry(item, src, item.target + "/" + src.relative), true)) return false;
    }
    return true;
  }

  // Needs the items of the pack to be added first, as it looks only in the index. It goes on after
  // a miss, so one scan reports them all.
  void CheckExecutables() {
    for (const ExecutableSpec& exe : out_->spec->executables) {
      auto it = index_.find(exe.path);
      if (it == index_.end() || out_->entries[it->second].is_directory) {
        Fail(exe.line,
             "executable '" + exe.path + "' is no file of pack '" + out_->spec->name + "'");
      }
    }
  }

 private:
  static PackEntry MakeEntry(const PackItem& item, const SourceEntry& src, std::string target) {
    PackEntry e;
    e.target = std::move(target);
    e.source = src.path;
    e.is_directory = src.is_directory;
    e.size = src.size;
    e.mtime_ms = src.mtime_ms;
    e.override_type = item.override_type;
    e.device = src.device;
    e.inode = src.inode;
    e.line = item.line;
    return e;
  }

  ScannedPack* out_;
  CompileErrors* errors_;
  std::map<std::string, size_t> index_;  // target -> position in out_->entries
};

}  // namespace

bool ScanPacks(const InstallerDescription& description, std::vector<ScannedPack>* out,
               std::string* err) {
  out->clear();
  out->resize(description.packs.size());
  // Items are independent of each other: a missing payload file does not
  // hide the next one. Executables are checked only against a complete pack,
  // where a missing one is an error of its own.
  CompileErrors errors(description.path);
  for (size_t i = 0; i < description.packs.size(); ++i) {
    const PackSpec& spec = description.packs[i];
    PackBuilder builder(spec, &(*out)[i], &errors);
    // The error list is shared by the packs, so only a comparison with the earlier count tells
    // whether this pack failed.
    const size_t before = errors.size();
    for (const PackItem& item : spec.items) builder.AddItem(item);
    if (errors.size() == before) builder.CheckExecutables();
  }
  if (errors.empty()) return true;
  *err = errors.Text();
  return false;
}

}  // namespace tarvenix
