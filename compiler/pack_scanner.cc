#include "compiler/pack_scanner.h"

#include <map>

#include "compiler/source_tree.h"

namespace tarvenix {

namespace {

class PackBuilder {
 public:
  PackBuilder(const InstallerDescription& d, const PackSpec& spec, ScannedPack* out,
              std::string* err)
      : d_(d), out_(out), err_(err) {
    out_->spec = &spec;
  }

  bool Fail(int line, const std::string& what) {
    *err_ = d_.path + ":" + std::to_string(line) + ": " + what;
    return false;
  }

  // Adds one entry; with `skip_existing` a target that the pack already holds
  // is left as it is, unless the kinds differ.
  bool Add(PackEntry entry, bool skip_existing) {
    auto [it, inserted] = index_.emplace(entry.target, out_->entries.size());
    if (!inserted) {
      const PackEntry& old = out_->entries[it->second];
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
      if (!Add(MakeEntry(item, src, item.target + "/" + src.relative), true)) return false;
    }
    return true;
  }

  bool CheckExecutables() {
    for (const ExecutableSpec& exe : out_->spec->executables) {
      auto it = index_.find(exe.path);
      if (it == index_.end() || out_->entries[it->second].is_directory) {
        return Fail(exe.line,
                    "executable '" + exe.path + "' is no file of pack '" + out_->spec->name + "'");
      }
    }
    return true;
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

  const InstallerDescription& d_;
  ScannedPack* out_;
  std::string* err_;
  std::map<std::string, size_t> index_;  // target -> position in out_->entries
};

}  // namespace

bool ScanPacks(const InstallerDescription& description, std::vector<ScannedPack>* out,
               std::string* err) {
  out->clear();
  out->resize(description.packs.size());
  for (size_t i = 0; i < description.packs.size(); ++i) {
    const PackSpec& spec = description.packs[i];
    PackBuilder builder(description, spec, &(*out)[i], err);
    for (const PackItem& item : spec.items) {
      if (!builder.AddItem(item)) return false;
    }
    if (!builder.CheckExecutables()) return false;
  }
  return true;
}

}  // namespace tarvenix
