#include "compiler/description_parser.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "common/file_util.h"
#include "compiler/compiler_version.h"

namespace tarvenix {

namespace {

constexpr std::string_view kInstallPath = "$INSTALL_PATH";

// Names the compiler writes itself; a resource of the description may not take them.
constexpr std::string_view kGeneratedResources[] = {
    "info",         "vars",          "ConsolePrefs",          "GUIPrefs",
    "panelsOrder",  "customData",    "langpacks.info",        "rules",
    "dynvariables", "dynconditions", "installerrequirements", "packs.info",
};

std::string Quote(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string JoinPath(const std::string& base, const std::string& rel) {
  std::filesystem::path p(rel);
  if (p.is_absolute()) return p.lexically_normal().string();
  std::string joined = (std::filesystem::path(base) / p).lexically_normal().string();
  // "dir/." normalises to "dir/"; the trailing slash would only confuse messages.
  if (joined.size() > 1 && joined.back() == '/') joined.pop_back();
  return joined;
}

// The elements of a braced list are evaluated in order, so every check given
// here runs and reports, in document order, even after one has failed.
bool All(std::initializer_list<bool> results) {
  return std::all_of(results.begin(), results.end(), [](bool ok) { return ok; });
}

class Parser;

// The attributes of one element: unknown or repeated ones are refused up front,
// then each is fetched by name with its kind checked.
class Attributes {
 public:
  Attributes(Parser* parser, pugi::xml_node node) : parser_(parser), node_(node) {}

  bool Allow(std::initializer_list<std::string_view> names);
  bool Required(const char* name, std::string* out);
  bool Optional(const char* name, std::optional<std::string>* out);
  bool String(const char* name, std::string* out);  // keeps *out when absent
  bool Bool(const char* name, bool* out);
  bool Int(const char* name, int32_t* out, int32_t min, int32_t max);
  template <typename E>
  bool Enum(const char* name, E* out, std::initializer_list<std::pair<std::string_view, E>> values);

 private:
  Parser* parser_;
  pugi::xml_node node_;
};

class Parser {
 public:
  Parser(std::string_view text, const std::string& path, const BuildDefines& defines,
         std::string* err)
      : text_(text), path_(path), defines_(defines), err_(err) {
    base_dir_ = std::filesystem::path(path).parent_path().string();
    if (base_dir_.empty()) base_dir_ = ".";
  }

  std::optional<InstallerDescription> Run(InstallerDescription* partial);

  int Line(pugi::xml_node node) const { return LineOfOffset(node.offset_debug()); }

  int LineOfOffset(ptrdiff_t offset) const {
    if (offset < 0) return 0;
    size_t end = std::min(static_cast<size_t>(offset), text_.size());
    return 1 + static_cast<int>(std::count(text_.begin(), text_.begin() + end, '\n'));
  }

  bool Fail(pugi::xml_node node, const std::string& what) { return FailAt(Line(node), what); }

  bool FailAt(int line, const std::string& what) {
    errors_.emplace_back(line, path_ + ":" + std::to_string(line) + ": " + what);
    return false;
  }

  // Checks that need the whole document (a missing section) come last; the
  // report is still read top to bottom.
  std::string Joined() {
    std::stable_sort(errors_.begin(), errors_.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::string all;
    for (const auto& [line, e] : errors_) all += (all.empty() ? "" : "\n") + e;
    return all;
  }

  // Replaces ${name} with its build define; "$${" keeps a literal "${".
  bool Expand(pugi::xml_node node, const char* attr, std::string_view in, std::string* out) {
    out->clear();
    for (size_t i = 0; i < in.size();) {
      if (in.compare(i, 3, "$${") == 0) {
        out->append("${");
        i += 3;
      } else if (in.compare(i, 2, "${") == 0) {
        size_t close = in.find('}', i + 2);
        if (close == std::string_view::npos) {
          return Fail(node, Element(node) + " attribute '" + attr + "': unterminated ${");
        }
        std::string name(in.substr(i + 2, close - i - 2));
        auto it = defines_.find(name);
        if (it == defines_.end()) {
          return Fail(node, Element(node) + " attribute '" + attr + "': ${" + name +
                                "} is not defined (give it with -D " + name + "=...)");
        }
        out->append(it->second);
        i = close + 1;
      } else {
        out->push_back(in[i]);
        ++i;
      }
    }
    return true;
  }

  static std::string Element(pugi::xml_node node) { return "<" + std::string(node.name()) + ">"; }

 private:
  // Calls `each` for every child element, refusing text, unknown children and
  // repeats of the names listed in `once`.
  bool Children(pugi::xml_node node, std::initializer_list<std::string_view> allowed,
                std::initializer_list<std::string_view> once,
                const std::function<bool(pugi::xml_node)>& each);

  bool ParseCode(pugi::xml_node node);
  bool ParseInfo(pugi::xml_node node);
  bool ParseVariables(pugi::xml_node node);
  bool ParsePanels(pugi::xml_node node);
  bool ParseGuiPrefs(pugi::xml_node node);
  bool ParseConsolePrefs(pugi::xml_node node);
  bool ParseDynamicVariables(pugi::xml_node node);
  bool ParseCustomData(pugi::xml_node node);
  bool ParseOs(pugi::xml_node node, std::vector<OsConstraint>* out);
  bool ParseLanguages(pugi::xml_node node);
  bool ParseResources(pugi::xml_node node);
  bool ParsePacks(pugi::xml_node node);
  bool ParsePack(pugi::xml_node node);
  bool ParseExecutable(pugi::xml_node node, ExecutableSpec* exe);
  bool Source(pugi::xml_node node, const std::string& base, std::string* out);
  bool Target(pugi::xml_node node, bool allow_root, std::string* out);
  bool Override(pugi::xml_node node, OverrideType* out);
  bool Unique(std::set<std::string>* seen, pugi::xml_node node, const std::string& what,
              const std::string& key);

  std::string_view text_;
  std::string path_;
  std::string base_dir_;
  const BuildDefines& defines_;
  std::string* err_;
  // Every independent fault is kept, so one run names them all in document order.
  std::vector<std::pair<int, std::string>> errors_;
  InstallerDescription d_;
  std::set<std::string> code_entries_;
  // Also the names of refused packs: a later pack may not repeat them either.
  std::set<std::string> pack_names_;
};

bool Attributes::Allow(std::initializer_list<std::string_view> names) {
  std::set<std::string_view> seen;
  bool ok = true;
  for (pugi::xml_attribute a : node_.attributes()) {
    std::string_view name = a.name();
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      ok = parser_->Fail(node_,
                         Parser::Element(node_) + " has no attribute '" + std::string(name) + "'");
    } else if (!seen.insert(name).second) {
      ok = parser_->Fail(node_,
                         Parser::Element(node_) + " repeats attribute '" + std::string(name) + "'");
    }
  }
  return ok;
}

bool Attributes::Optional(const char* name, std::optional<std::string>* out) {
  pugi::xml_attribute a = node_.attribute(name);
  if (!a) {
    out->reset();
    return true;
  }
  std::string value;
  if (!parser_->Expand(node_, name, a.value(), &value)) return false;
  *out = std::move(value);
  return true;
}

bool Attributes::Required(const char* name, std::string* out) {
  std::optional<std::string> value;
  if (!Optional(name, &value)) return false;
  if (!value) {
    return parser_->Fail(node_, Parser::Element(node_) + " needs the attribute '" + name + "'");
  }
  *out = std::move(*value);
  return true;
}

bool Attributes::String(const char* name, std::string* out) {
  std::optional<std::string> value;
  if (!Optional(name, &value)) return false;
  if (value) *out = std::move(*value);
  return true;
}

bool Attributes::Bool(const char* name, bool* out) {
  std::optional<std::string> value;
  if (!Optional(name, &value)) return false;
  if (!value) return true;
  if (*value == "true") {
    *out = true;
  } else if (*value == "false") {
    *out = false;
  } else {
    return parser_->Fail(node_, Parser::Element(node_) + " attribute '" + name +
                                    "' must be true or false, not " + Quote(*value));
  }
  return true;
}

bool Attributes::Int(const char* name, int32_t* out, int32_t min, int32_t max) {
  std::optional<std::string> value;
  if (!Optional(name, &value)) return false;
  if (!value) return true;
  int32_t n = 0;
  const char* begin = value->data();
  const char* end = begin + value->size();
  auto [ptr, ec] = std::from_chars(begin, end, n);
  if (value->empty() || ec != std::errc() || ptr != end || n < min || n > max) {
    return parser_->Fail(node_, Parser::Element(node_) + " attribute '" + name +
                                    "' must be a whole number from " + std::to_string(min) +
                                    " to " + std::to_string(max) + ", not " + Quote(*value));
  }
  *out = n;
  return true;
}

template <typename E>
bool Attributes::Enum(const char* name, E* out,
                      std::initializer_list<std::pair<std::string_view, E>> values) {
  std::optional<std::string> value;
  if (!Optional(name, &value)) return false;
  if (!value) return true;
  std::string choices;
  for (const auto& [spelling, e] : values) {
    if (*value == spelling) {
      *out = e;
      return true;
    }
    choices += (choices.empty() ? "" : ", ") + std::string(spelling);
  }
  return parser_->Fail(node_, Parser::Element(node_) + " attribute '" + name + "' must be one of " +
                                  choices + ", not " + Quote(*value));
}

bool Parser::Children(pugi::xml_node node, std::initializer_list<std::string_view> allowed,
                      std::initializer_list<std::string_view> once,
                      const std::function<bool(pugi::xml_node)>& each) {
  // Siblings are independent: a bad one is reported and the rest still checked.
  std::set<std::string_view> seen;
  bool ok = true;
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      std::string_view v = child.value();
      size_t first = v.find_first_not_of(" \t\r\n");
      if (first != std::string_view::npos) {
        // Point at the text itself, not at the line break that precedes it.
        ok = FailAt(LineOfOffset(child.offset_debug() + static_cast<ptrdiff_t>(first)),
                    Element(node) + " holds no text");
      }
      continue;
    }
    if (child.type() != pugi::node_element) continue;
    std::string_view name = child.name();
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
      ok = Fail(child, Element(child) + " is not allowed in " + Element(node));
      continue;
    }
    if (std::find(once.begin(), once.end(), name) != once.end() && !seen.insert(name).second) {
      ok = Fail(child, Element(child) + " appears twice in " + Element(node));
      continue;
    }
    if (!each(child)) ok = false;
  }
  return ok;
}

bool Parser::Unique(std::set<std::string>* seen, pugi::xml_node node, const std::string& what,
                    const std::string& key) {
  if (!seen->insert(key).second) return Fail(node, "duplicate " + what + " " + Quote(key));
  return true;
}

bool Parser::Override(pugi::xml_node node, OverrideType* out) {
  std::optional<std::string> spelling;
  if (!Attributes(this, node).Optional("override", &spelling)) return false;
  if (!spelling) return true;
  std::optional<OverrideType> type = OverrideTypeFromSpelling(*spelling);
  if (!type) {
    return Fail(node, Element(node) +
                          " attribute 'override' must be one of false, true, askfalse, asktrue, "
                          "update, not " +
                          Quote(*spelling));
  }
  *out = *type;
  return true;
}

bool Parser::Source(pugi::xml_node node, const std::string& base, std::string* out) {
  Attributes a(this, node);
  std::string src;
  if (!a.Required("src", &src)) return false;
  if (src.empty()) return Fail(node, Element(node) + " attribute 'src' is empty");
  *out = JoinPath(base, src);
  return true;
}

bool Parser::Target(pugi::xml_node node, bool allow_root, std::string* out) {
  Attributes a(this, node);
  std::string target;
  if (!a.Required("target", &target)) return false;
  std::string_view rest(target);
  bool ok = rest.substr(0, kInstallPath.size()) == kInstallPath;
  rest.remove_prefix(ok ? kInstallPath.size() : 0);
  if (ok && allow_root && (rest.empty() || rest == "/")) {
    *out = std::string(kInstallPath);
    return true;
  }
  ok = ok && !rest.empty() && rest.front() == '/' && IsValidEntryName(rest.substr(1));
  if (!ok) {
    return Fail(node, Element(node) + " target " + Quote(target) +
                          " must be \"$INSTALL_PATH/\" followed by a relative path without"
                          " empty, \".\" or \"..\" parts");
  }
  *out = target;
  return true;
}

std::optional<InstallerDescription> Parser::Run(InstallerDescription* partial) {
  // Without a readable document of the known format nothing further can be judged.
  auto fatal = [&]() -> std::optional<InstallerDescription> {
    *err_ = Joined();
    return std::nullopt;
  };
  pugi::xml_document doc;
  pugi::xml_parse_result result =
      doc.load_buffer(text_.data(), text_.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) {
    FailAt(LineOfOffset(result.offset), std::string("XML error: ") + result.description());
    return fatal();
  }
  d_.path = path_;
  pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "installer-description") {
    Fail(root, "the root element must be <installer-description>, not " + Element(root));
    return fatal();
  }
  Attributes a(this, root);
  std::string format;
  a.Allow({"format"});
  if (!a.Required("format", &format)) return fatal();
  if (format != std::to_string(kDescriptionFormat)) {
    Fail(root, "unsupported description format " + Quote(format) + " (this compiler reads " +
                   std::to_string(kDescriptionFormat) + ")");
    return fatal();
  }

  bool have_launcher = false, have_code = false, have_info = false, have_packs = false;
  // A list whose every entry was refused is reported for its entries, not as missing.
  bool panels_ok = true, languages_ok = true;
  Children(root,
           {"launcher", "code", "info", "variables", "panels", "gui-prefs", "console-prefs",
            "dynamic-variables", "custom-data", "languages", "resources", "packs"},
           {"launcher", "code", "info", "variables", "panels", "gui-prefs", "console-prefs",
            "dynamic-variables", "custom-data", "languages", "resources", "packs"},
           [&](pugi::xml_node n) {
             std::string_view name = n.name();
             if (name == "launcher") {
               have_launcher = true;
               d_.launcher_line = Line(n);
               return All({Attributes(this, n).Allow({"src"}), Source(n, base_dir_, &d_.launcher)});
             }
             if (name == "code") return (have_code = true) && ParseCode(n);
             if (name == "info") return (have_info = true) && ParseInfo(n);
             if (name == "variables") return ParseVariables(n);
             if (name == "panels") return panels_ok = ParsePanels(n);
             if (name == "gui-prefs") return ParseGuiPrefs(n);
             if (name == "console-prefs") return ParseConsolePrefs(n);
             if (name == "dynamic-variables") return ParseDynamicVariables(n);
             if (name == "custom-data") return ParseCustomData(n);
             if (name == "languages") return languages_ok = ParseLanguages(n);
             if (name == "resources") return ParseResources(n);
             return (have_packs = true) && ParsePacks(n);
           });
  const std::pair<bool, const char*> required[] = {
      {have_launcher, "<launcher>"},
      {have_code, "<code>"},
      {have_info, "<info>"},
      {have_packs, "<packs>"},
      {!d_.panels.empty() || !panels_ok, "<panels> with at least one <panel>"},
      {!d_.languages.empty() || !languages_ok, "<languages> with at least one <language>"},
  };
  for (const auto& [present, what] : required) {
    if (!present) Fail(root, "<installer-description> needs " + std::string(what));
  }
  if (!errors_.empty()) {
    *err_ = Joined();
    if (partial != nullptr) *partial = std::move(d_);
    return std::nullopt;
  }
  return std::move(d_);
}

bool Parser::ParseCode(pugi::xml_node node) {
  bool ok = Attributes(this, node).Allow({});
  // A manifest that was named but refused is reported for itself, not as missing.
  bool saw_manifest = false, saw_uninstaller_manifest = false;
  ok &= Children(
      node, {"manifest", "uninstaller-manifest", "file", "tree"},
      {"manifest", "uninstaller-manifest"}, [&](pugi::xml_node n) {
        std::string_view name = n.name();
        Attributes a(this, n);
        if (name == "manifest") {
          saw_manifest = true;
          d_.manifest_line = Line(n);
          return All({a.Allow({"src"}), Source(n, base_dir_, &d_.manifest)});
        }
        if (name == "uninstaller-manifest") {
          saw_uninstaller_manifest = true;
          d_.uninstaller_manifest_line = Line(n);
          return All({a.Allow({"src"}), Source(n, base_dir_, &d_.uninstaller_manifest)});
        }
        CodeItem item;
        item.line = Line(n);
        auto entry_ok = [&]() {
          if (item.kind == CodeItem::Kind::kFile) {
            if (!a.Required("entry", &item.entry)) return false;
            if (!IsValidEntryName(item.entry)) {
              return Fail(n, "<file> entry " + Quote(item.entry) + " is not a valid entry name");
            }
          } else {
            if (!a.String("prefix", &item.entry)) return false;
            if (!item.entry.empty() &&
                (item.entry.back() != '/' || !IsValidEntryName(item.entry, true))) {
              return Fail(n, "<tree> prefix " + Quote(item.entry) +
                                 " must be empty or a directory entry name ending in \"/\"");
            }
          }
          const std::string& entry = item.entry;
          if (entry.starts_with("resources/") || entry.starts_with("META-INF/") ||
              entry.starts_with("uninstaller-META-INF/")) {
            return Fail(n, Element(n) + " " + Quote(entry) +
                               " lies under a folder that the compiler fills itself");
          }
          return true;
        };
        item.kind = name == "file" ? CodeItem::Kind::kFile : CodeItem::Kind::kTree;
        bool allowed = item.kind == CodeItem::Kind::kFile ? a.Allow({"entry", "src"})
                                                          : a.Allow({"prefix", "src"});
        if (!All({allowed, entry_ok(), Source(n, base_dir_, &item.source)})) return false;
        d_.code.push_back(std::move(item));
        return true;
      });
  if (!saw_manifest) ok = Fail(node, "<code> needs a <manifest>");
  if (!saw_uninstaller_manifest) ok = Fail(node, "<code> needs an <uninstaller-manifest>");
  return ok;
}

bool Parser::ParseInfo(pugi::xml_node node) {
  InfoSettings& info = d_.info;
  Attributes a(this, node);
  return All(
      {a.Allow({"app-name", "app-version", "app-url", "installation-sub-path", "installer-base",
                "java-version", "compression-format", "summary-log-path", "uninstaller-name",
                "uninstaller-path", "unpacker-class", "single-instance", "java-version-strict",
                "jdk-required", "read-installation-information", "write-installation-information",
                "privileged-execution", "privileged-execution-uninstaller", "reboot-action"}),
       a.Required("app-name", &info.app_name),
       a.Required("app-version", &info.app_version),
       a.Optional("app-url", &info.app_url),
       a.Required("installation-sub-path", &info.installation_sub_path),
       a.Required("installer-base", &info.installer_base),
       a.String("java-version", &info.java_version),
       a.String("compression-format", &info.compression_format),
       a.Optional("summary-log-path", &info.summary_log_path),
       a.String("uninstaller-name", &info.uninstaller_name),
       a.String("uninstaller-path", &info.uninstaller_path),
       a.String("unpacker-class", &info.unpacker_class),
       a.Bool("single-instance", &info.single_instance),
       a.Bool("java-version-strict", &info.java_version_strict),
       a.Bool("jdk-required", &info.jdk_required),
       a.Bool("read-installation-information", &info.read_installation_information),
       a.Bool("write-installation-information", &info.write_installation_information),
       a.Bool("privileged-execution", &info.privileged_execution),
       a.Bool("privileged-execution-uninstaller", &info.privileged_execution_uninstaller),
       a.Enum<int32_t>("reboot-action", &info.reboot_action,
                       {{"ignore", 0}, {"notice", 1}, {"ask", 2}, {"always", 3}}),
       Children(node, {}, {}, nullptr)});
}

bool Parser::ParseVariables(pugi::xml_node node) {
  std::set<std::string> seen;
  return All(
      {Attributes(this, node).Allow({}), Children(node, {"variable"}, {}, [&](pugi::xml_node n) {
         Variable v;
         Attributes a(this, n);
         if (!All({a.Allow({"name", "value"}), a.Required("name", &v.name),
                   a.Required("value", &v.value)})) {
           return false;
         }
         if (v.name.empty()) return Fail(n, "<variable> name is empty");
         if (!Unique(&seen, n, "variable", v.name)) return false;
         d_.variables.push_back(std::move(v));
         return true;
       })});
}

bool Parser::ParsePanels(pugi::xml_node node) {
  std::set<std::string> seen;
  return All(
      {Attributes(this, node).Allow({}), Children(node, {"panel"}, {}, [&](pugi::xml_node n) {
         PanelSpec p;
         p.line = Line(n);
         Attributes a(this, n);
         if (!All({a.Allow({"id", "class"}), a.Required("id", &p.id),
                   a.Required("class", &p.class_name)})) {
           return false;
         }
         if (p.id.empty() || p.class_name.empty()) {
           return Fail(n, "<panel> id and class must not be empty");
         }
         if (!Unique(&seen, n, "panel id", p.id)) return false;
         d_.panels.push_back(std::move(p));
         return true;
       })});
}

bool Parser::ParseGuiPrefs(pugi::xml_node node) {
  GuiPrefsSpec& g = d_.gui_prefs;
  Attributes a(this, node);
  std::set<std::string> seen;
  return All({a.Allow({"width", "height", "resizable"}), a.Int("width", &g.width, 1, 100000),
              a.Int("height", &g.height, 1, 100000), a.Bool("resizable", &g.resizable),
              Children(node, {"modifier"}, {}, [&](pugi::xml_node n) {
                Variable m;
                Attributes ma(this, n);
                if (!All({ma.Allow({"key", "value"}), ma.Required("key", &m.name),
                          ma.Required("value", &m.value)})) {
                  return false;
                }
                if (!Unique(&seen, n, "modifier", m.name)) return false;
                g.modifiers.push_back(std::move(m));
                return true;
              })});
}

bool Parser::ParseConsolePrefs(pugi::xml_node node) {
  Attributes a(this, node);
  return All({a.Allow({"console-reader"}), a.Bool("console-reader", &d_.console_reader),
              Children(node, {}, {}, nullptr)});
}

bool Parser::ParseDynamicVariables(pugi::xml_node node) {
  return All({Attributes(this, node).Allow({}),
              Children(node, {"dynamic-variable"}, {}, [&](pugi::xml_node n) {
                DynamicVariableSpec v;
                Attributes a(this, n);
                if (!All({a.Allow({"name", "value", "check-once", "auto-unset", "ignore-failure"}),
                          a.Required("name", &v.name), a.Required("value", &v.value),
                          a.Bool("check-once", &v.check_once), a.Bool("auto-unset", &v.auto_unset),
                          a.Bool("ignore-failure", &v.ignore_failure)})) {
                  return false;
                }
                if (v.name.empty()) return Fail(n, "<dynamic-variable> name is empty");
                d_.dynamic_variables.push_back(std::move(v));
                return true;
              })});
}

bool Parser::ParseOs(pugi::xml_node n, std::vector<OsConstraint>* out) {
  OsConstraint os;
  Attributes a(this, n);
  if (!All({a.Allow({"arch", "family", "jre", "name", "version"}), a.Optional("arch", &os.arch),
            a.Optional("family", &os.family), a.Optional("jre", &os.jre),
            a.Optional("name", &os.name), a.Optional("version", &os.version),
            Children(n, {}, {}, nullptr)})) {
    return false;
  }
  out->push_back(std::move(os));
  return true;
}

bool Parser::ParseCustomData(pugi::xml_node node) {
  return All(
      {Attributes(this, node).Allow({}),
       Children(node, {"listener", "uninstaller-content"}, {}, [&](pugi::xml_node n) {
         CustomDataSpec c;
         c.line = Line(n);
         Attributes a(this, n);
         if (std::string_view(n.name()) == "listener") {
           bool ok = All({a.Allow({"kind", "class"}), a.Required("class", &c.listener_class)});
           std::optional<std::string> kind;
           if (!a.Optional("kind", &kind)) {
             ok = false;
           } else if (!kind) {
             ok = Fail(n, "<listener> needs the attribute 'kind'");
           } else if (!a.Enum<CustomDataSpec::Kind>(
                          "kind", &c.kind,
                          {{"installer", CustomDataSpec::Kind::kInstallerListener},
                           {"uninstaller", CustomDataSpec::Kind::kUninstallerListener}})) {
             ok = false;
           }
           if (!Children(n, {"os"}, {},
                         [&](pugi::xml_node os) { return ParseOs(os, &c.os_constraints); })) {
             ok = false;
           }
           if (!ok) return false;
         } else {
           c.kind = CustomDataSpec::Kind::kUninstallerJar;
           bool allowed = a.Allow({});
           bool ok = Children(n, {"entry", "entries"}, {}, [&](pugi::xml_node e) {
             CustomDataSpec::Item item;
             item.line = Line(e);
             Attributes ea(this, e);
             item.is_prefix = std::string_view(e.name()) == "entries";
             const char* attr = item.is_prefix ? "under" : "name";
             bool entry_ok = All({ea.Allow({attr}), ea.Required(attr, &item.name)});
             bool valid = item.is_prefix
                              ? item.name.ends_with("/") && IsValidEntryName(item.name, true)
                              : IsValidEntryName(item.name);
             if (entry_ok && !valid) {
               entry_ok =
                   Fail(e, Element(e) + " " + Quote(item.name) +
                               (item.is_prefix ? " is not a directory entry name ending in \"/\""
                                               : " is not a valid entry name"));
             }
             if (entry_ok) c.contents.push_back(std::move(item));
             return All({entry_ok, Children(e, {}, {}, nullptr)});
           });
           // Refused entries are reported for themselves, not as missing.
           if (!ok) return false;
           if (c.contents.empty()) {
             return Fail(n, "<uninstaller-content> names no <entry> or <entries>");
           }
           if (!allowed) return false;
         }
         d_.custom_data.push_back(std::move(c));
         return true;
       })});
}

bool Parser::ParseLanguages(pugi::xml_node node) {
  std::set<std::string> seen;
  return All(
      {Attributes(this, node).Allow({}), Children(node, {"language"}, {}, [&](pugi::xml_node n) {
         std::string code;
         Attributes a(this, n);
         if (!All({a.Allow({"code"}), a.Required("code", &code)})) return false;
         if (code.size() != 3 ||
             !std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
           return Fail(n, "<language> code " + Quote(code) +
                              " must be a three-letter lower-case ISO 639 code");
         }
         if (!Unique(&seen, n, "language", code)) return false;
         d_.languages.push_back(std::move(code));
         return true;
       })});
}

bool Parser::ParseResources(pugi::xml_node node) {
  std::set<std::string> seen;
  return All(
      {Attributes(this, node).Allow({}), Children(node, {"resource"}, {}, [&](pugi::xml_node n) {
         ResourceSpec r;
         r.line = Line(n);
         Attributes a(this, n);
         bool ok = a.Allow({"name", "src"});
         auto generated = [&] {
           return r.name.starts_with("packs/") ||
                  std::find(std::begin(kGeneratedResources), std::end(kGeneratedResources),
                            r.name) != std::end(kGeneratedResources);
         };
         if (!a.Required("name", &r.name)) {
           ok = false;
         } else if (!IsValidEntryName(r.name)) {
           ok = Fail(n, "<resource> name " + Quote(r.name) + " is not a valid entry name");
         } else if (generated()) {
           ok = Fail(n, "<resource> " + Quote(r.name) + " is written by the compiler itself");
         } else if (!Unique(&seen, n, "resource", r.name)) {
           ok = false;
         }
         ok = All({ok, Source(n, base_dir_, &r.source), Children(n, {}, {}, nullptr)});
         if (ok) d_.resources.push_back(std::move(r));
         return ok;
       })});
}

bool Parser::ParsePacks(pugi::xml_node node) {
  bool allowed = Attributes(this, node).Allow({});
  // Refused packs are reported for themselves, not as missing.
  if (!Children(node, {"pack"}, {}, [&](pugi::xml_node n) { return ParsePack(n); })) return false;
  if (d_.packs.empty()) return Fail(node, "<packs> holds no <pack>");
  return allowed;
}

bool Parser::ParsePack(pugi::xml_node node) {
  PackSpec pack;
  pack.line = Line(node);
  Attributes a(this, node);
  std::optional<std::string> source;
  bool have_name = false;
  bool ok = All(
      {a.Allow({"name", "description", "source", "required", "preselected", "hidden", "uninstall"}),
       have_name = a.Required("name", &pack.name), a.Required("description", &pack.description),
       a.Optional("source", &source), a.Bool("required", &pack.required),
       a.Bool("preselected", &pack.preselected), a.Bool("hidden", &pack.hidden),
       a.Bool("uninstall", &pack.uninstall)});
  // The name becomes part of an entry name ("resources/packs/pack-" + name).
  if (have_name && (pack.name.empty() || pack.name.find('/') != std::string::npos ||
                    pack.name.find('\\') != std::string::npos)) {
    ok = Fail(node, "<pack> name " + Quote(pack.name) + " must be non-empty, without slashes");
  } else if (have_name && !pack_names_.insert(pack.name).second) {
    ok = Fail(node, "duplicate pack " + Quote(pack.name));
  }
  std::string base = source ? JoinPath(base_dir_, *source) : base_dir_;
  ok &= Children(node, {"file", "tree", "executable"}, {}, [&](pugi::xml_node n) {
    std::string_view name = n.name();
    Attributes ia(this, n);
    if (name == "executable") {
      ExecutableSpec exe;
      if (!ParseExecutable(n, &exe)) return false;
      pack.executables.push_back(std::move(exe));
      return true;
    }
    PackItem item;
    item.line = Line(n);
    item.kind = name == "file" ? PackItem::Kind::kFile : PackItem::Kind::kTree;
    if (!All({ia.Allow({"src", "target", "override"}), Source(n, base, &item.source),
              Target(n, item.kind == PackItem::Kind::kTree, &item.target),
              Override(n, &item.override_type), Children(n, {}, {}, nullptr)})) {
      return false;
    }
    pack.items.push_back(std::move(item));
    return true;
  });
  if (!ok) return false;
  d_.packs.push_back(std::move(pack));
  return true;
}

bool Parser::ParseExecutable(pugi::xml_node n, ExecutableSpec* exe) {
  exe->line = Line(n);
  Attributes a(this, n);
  bool have_path = false, have_type = false;
  bool ok =
      All({a.Allow({"path", "type", "stage", "on-failure", "keep-file", "main-class"}),
           have_path = a.Required("path", &exe->path), a.Optional("main-class", &exe->main_class),
           have_type = a.Enum<ExecutableSpec::Type>(
               "type", &exe->type,
               {{"bin", ExecutableSpec::Type::kBin}, {"jar", ExecutableSpec::Type::kJar}}),
           a.Enum<ExecutableSpec::Stage>("stage", &exe->stage,
                                         {{"postinstall", ExecutableSpec::Stage::kPostInstall},
                                          {"never", ExecutableSpec::Stage::kNever},
                                          {"uninstall", ExecutableSpec::Stage::kUninstall}}),
           a.Enum<ExecutableSpec::OnFailure>("on-failure", &exe->on_failure,
                                             {{"abort", ExecutableSpec::OnFailure::kAbort},
                                              {"warn", ExecutableSpec::OnFailure::kWarn},
                                              {"ask", ExecutableSpec::OnFailure::kAsk},
                                              {"ignore", ExecutableSpec::OnFailure::kIgnore}}),
           a.Bool("keep-file", &exe->keep_file)});
  if (have_type && exe->main_class && exe->type != ExecutableSpec::Type::kJar) {
    ok = Fail(n, "<executable> main-class is only for type=\"jar\"");
  }
  if (have_path && !exe->path.starts_with("$INSTALL_PATH/")) {
    ok = Fail(n, "<executable> path " + Quote(exe->path) + " must begin with \"$INSTALL_PATH/\"");
  }
  return All({ok, Children(n, {"arg"}, {}, [&](pugi::xml_node arg) {
                std::string value;
                Attributes aa(this, arg);
                if (!All({aa.Allow({"value"}), aa.Required("value", &value)})) return false;
                exe->args.push_back(std::move(value));
                return Children(arg, {}, {}, nullptr);
              })});
}

}  // namespace

bool IsValidEntryName(std::string_view name, bool allow_trailing_slash) {
  if (allow_trailing_slash && name.ends_with("/")) name.remove_suffix(1);
  if (name.empty() || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return false;
  }
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string_view::npos) slash = name.size();
    std::string_view part = name.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = slash + 1;
  }
  return true;
}

std::optional<InstallerDescription> ParseDescriptionText(std::string_view text,
                                                         const std::string& path,
                                                         const BuildDefines& defines,
                                                         std::string* err,
                                                         InstallerDescription* partial) {
  return Parser(text, path, defines, err).Run(partial);
}

std::optional<InstallerDescription> ParseDescriptionFile(const std::string& path,
                                                         const BuildDefines& defines,
                                                         std::string* err,
                                                         InstallerDescription* partial) {
  std::string text;
  if (!ReadFileToString(path, &text, err)) return std::nullopt;
  return ParseDescriptionText(text, path, defines, err, partial);
}

}  // namespace tarvenix
