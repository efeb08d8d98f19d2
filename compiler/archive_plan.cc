#include "compiler/archive_plan.h"

#include <map>
#include <set>

#include "common/file_util.h"
#include "compiler/compile_errors.h"
#include "compiler/source_tree.h"

namespace tarvenix {

namespace {

constexpr std::string_view kReservedFolders[] = {"META-INF/", "uninstaller-META-INF/",
                                                 "resources/"};

class Planner {
 public:
  Planner(const InstallerDescription& d, int64_t generated_mtime, std::vector<PlannedEntry>* out,
          std::string* err)
      : d_(d), generated_mtime_(generated_mtime), out_(out), err_(err), errors_(d.path) {}

  bool Fail(int line, const std::string& what) { return errors_.Add(line, what); }

  bool AddDirectory(const std::string& name, int line) {
    if (!directories_.insert(name).second) return true;
    out_->push_back({name, "", generated_mtime_, line});
    return true;
  }

  // Adds the folders of `name` that are not yet there, outermost first.
  bool AddParents(const std::string& name, int line) {
    for (size_t slash = name.find('/'); slash != std::string::npos && slash + 1 < name.size();
         slash = name.find('/', slash + 1)) {
      AddDirectory(name.substr(0, slash + 1), line);
    }
    return true;
  }

  // `with_folders`: precede the file with entries for its folders (jar style);
  // resources have none.
  bool AddFile(const std::string& name, const SourceEntry& src, int line,
               bool with_folders = true) {
    auto [it, inserted] = files_.emplace(name, line);
    if (!inserted) {
      return Fail(line,
                  "entry '" + name + "' is already given at line " + std::to_string(it->second));
    }
    if (with_folders) AddParents(name, line);
    out_->push_back({name, src.path, src.mtime_ms / 1000, line});
    return true;
  }

  bool AddSourceFile(const std::string& name, const std::string& path, int line, const char* what,
                     bool with_folders = true) {
    SourceEntry src;
    std::string why;
    if (!StatSource(path, &src, &why)) return Fail(line, std::string(what) + " " + why);
    if (src.is_directory) return Fail(line, std::string(what) + " " + path + " is a directory");
    return AddFile(name, src, line, with_folders);
  }

  bool AddManifest(const std::string& folder, const std::string& path, int line) {
    std::string text, why;
    if (!ReadFileToString(path, &text, &why)) return Fail(line, "manifest " + why);
    if (!text.starts_with("Main-Class: ") && text.find("\nMain-Class: ") == std::string::npos) {
      return Fail(line, "manifest " + path + " has no \"Main-Class: \" line");
    }
    AddDirectory(folder, line);
    return AddSourceFile(folder + "MANIFEST.MF", path, line, "manifest");
  }

  bool AddCode(const CodeItem& item) {
    if (item.kind == CodeItem::Kind::kFile) {
      return AddSourceFile(item.entry, item.source, item.line, "code file");
    }
    std::vector<SourceEntry> listing;
    std::string why;
    if (!ListSourceTree(item.source, &listing, &why)) return Fail(item.line, "code tree " + why);
    if (!item.entry.empty()) {
      AddParents(item.entry, item.line);
      AddDirectory(item.entry, item.line);
    }
    for (const SourceEntry& src : listing) {
      std::string name = item.entry + src.relative + (src.is_directory ? "/" : "");
      for (std::string_view folder : kReservedFolders) {
        if (name.starts_with(folder)) {
          return Fail(item.line, "code tree " + item.source + " holds " + src.relative +
                                     ", which would lie under " + std::string(folder) +
                                     ", a folder that the compiler fills itself");
        }
      }
      if (src.is_directory) {
        AddDirectory(name, item.line);
      } else if (!AddFile(name, src, item.line)) {
        return false;
      }
    }
    return true;
  }

  // Each manifest, code item and resource is checked even after an earlier
  // one failed, so that every missing source is reported at once.
  bool Run() {
    out_->clear();
    AddManifest("META-INF/", d_.manifest, d_.manifest_line);
    for (const CodeItem& item : d_.code) AddCode(item);
    AddManifest("uninstaller-META-INF/", d_.uninstaller_manifest, d_.uninstaller_manifest_line);
    for (const ResourceSpec& r : d_.resources) {
      AddSourceFile("resources/" + r.name, r.source, r.line, "resource", false);
    }
    if (errors_.empty()) return true;
    *err_ = errors_.Text();
    return false;
  }

 private:
  const InstallerDescription& d_;
  int64_t generated_mtime_;
  std::vector<PlannedEntry>* out_;
  std::string* err_;
  CompileErrors errors_;
  std::set<std::string> directories_;
  std::map<std::string, int> files_;  // entry name -> line
};

}  // namespace

bool PlanArchiveEntries(const InstallerDescription& description, int64_t generated_mtime,
                        std::vector<PlannedEntry>* out, std::string* err) {
  return Planner(description, generated_mtime, out, err).Run();
}

bool ExpandUninstallerContents(const InstallerDescription& description,
                               const std::vector<PlannedEntry>& entries,
                               std::vector<std::vector<std::string>>* out, std::string* err) {
  out->clear();
  std::set<std::string_view> files;
  for (const PlannedEntry& e : entries) {
    if (!e.source.empty()) files.insert(e.name);
  }
  for (const CustomDataSpec& c : description.custom_data) {
    if (c.kind != CustomDataSpec::Kind::kUninstallerJar) continue;
    std::vector<std::string> names;
    // The uninstaller archive gets each listed entry once; a name listed twice
    // would make it hold two entries of one name.
    std::set<std::string> listed;
    auto add = [&](const std::string& name) {
      if (listed.insert(name).second) names.push_back(name);
    };
    for (const CustomDataSpec::Item& item : c.contents) {
      auto fail = [&](const std::string& what) {
        *err = description.path + ":" + std::to_string(item.line) + ": " + what;
        return false;
      };
      if (!item.is_prefix) {
        if (!files.contains(item.name)) {
          return fail("uninstaller content '" + item.name + "' is no file entry of the archive");
        }
        add(item.name);
        continue;
      }
      bool matched = false;
      for (const PlannedEntry& e : entries) {
        if (!e.source.empty() && e.name.starts_with(item.name)) {
          add(e.name);
          matched = true;
        }
      }
      if (!matched) {
        return fail("uninstaller content: no file entry of the archive lies under '" + item.name +
                    "'");
      }
    }
    out->push_back(std::move(names));
  }
  return true;
}

}  // namespace tarvenix
