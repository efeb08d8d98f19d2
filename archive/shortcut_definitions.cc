/*
 * Turns the XML shortcut specification into a ShortcutSpec and picks the resource names to look it
 * up under. Parsing replaces variables in the raw text, loads the result as XML, checks the root
 * and then walks its children once. Helpers fill one entry at a time and describe a problem
 * without knowing the resource name, which the caller puts in front. Results gather in a local
 * spec that is moved out only at the end, so a failure halfway leaves the caller's object as it
 * was.
 */
#include "archive/shortcut_definitions.h"

#include <charconv>
#include <pugixml.hpp>

#include "archive/xml_resource.h"

namespace tarvenix {

namespace {

// Folds ASCII letters only, independent of the locale, so the bytes of a UTF-8 sequence pass
// through unchanged.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool ParsePlacement(const pugi::xml_node& shortcut, const char* attribute, bool* out,
                    std::string* problem) {
  // pugixml yields an empty string for a missing attribute, so absent and empty share the false
  // branch below. The message rereads the attribute to quote it in its original case.
  const std::string value = Lower(shortcut.attribute(attribute).value());
  if (value == "yes" || value == "true") {
    *out = true;
  } else if (value.empty() || value == "no" || value == "false") {
    *out = false;
  } else {
    *problem = std::string(attribute) + "=\"" + shortcut.attribute(attribute).value() +
               "\" is not yes or no";
    return false;
  }
  return true;
}

bool ParseIconIndex(std::string_view text, int* out) {
  if (text.empty()) {
    *out = 0;
    return true;
  }
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, *out);
  // Both tests are needed: "1x" converts to 1 without an error but stops before the end, while
  // "99999999999" is consumed whole and reports out of range. A minus sign is accepted, a plus
  // sign or leading space is not.
  return ec == std::errc() && ptr == end;
}

bool ParseShortcut(const pugi::xml_node& node, ShortcutEntry* entry, std::string* problem) {
  entry->name = node.attribute("name").value();
  // The name comes first because the later messages quote it.
  if (entry->name.empty()) {
    *problem = "shortcut without a name";
    return false;
  }
  entry->description = node.attribute("description").value();
  entry->type = node.attribute("type").value();
  entry->target = node.attribute("target").value();
  entry->command_line = node.attribute("commandLine").value();
  entry->working_directory = node.attribute("workingDirectory").value();
  entry->icon_file = node.attribute("iconFile").value();
  entry->encoding = node.attribute("encoding").value();
  const std::string_view icon_index = node.attribute("iconIndex").value();
  if (!ParseIconIndex(icon_index, &entry->icon_index)) {
    *problem = "shortcut '" + entry->name + "': iconIndex=\"" + std::string(icon_index) +
               "\" is not a number";
    return false;
  }
  const struct {
    const char* attribute;
    bool* field;
  } placements[] = {
      {"programGroup", &entry->program_group},
      {"desktop", &entry->desktop},
      {"applications", &entry->applications},
      {"startMenu", &entry->start_menu},
      {"startup", &entry->startup},
  };
  // Stops at the first bad attribute in table order, so one message names one attribute.
  for (const auto& placement : placements) {
    std::string what;
    if (!ParsePlacement(node, placement.attribute, placement.field, &what)) {
      *problem = "shortcut '" + entry->name + "': " + what;
      return false;
    }
  }
  return true;
}

}  // namespace

bool ParseShortcutSpec(std::string_view bytes, std::string_view name,
                       const VariableLookup& variables, ShortcutSpec* out, std::string* err) {
  const std::string text = SubstituteVariablesForXml(bytes, variables);
  pugi::xml_document doc;
  if (!LoadXmlResource(text, name, pugi::encoding_utf8, "malformed XML", &doc, err)) return false;
  const pugi::xml_node root = ExpectXmlRoot(doc, name, "shortcuts", err);
  if (!root) return false;
  ShortcutSpec spec;
  // Elements may come in any order. The default parse options drop XML comments, so a
  // commented-out shortcut does not reach this loop.
  for (pugi::xml_node node : root.children()) {
    const std::string_view element = node.name();
    if (element == "skipIfNotSupported") {
      spec.skip_if_not_supported = true;
    } else if (element == "programGroup") {
      if (!spec.program_group) {
        spec.program_group = ShortcutProgramGroup{node.attribute("defaultName").value(),
                                                  node.attribute("location").value()};
      }
    } else if (element == "shortcut") {
      ShortcutEntry entry;
      std::string problem;
      if (!ParseShortcut(node, &entry, &problem)) {
        if (err) *err = std::string(name) + ": " + problem;
        return false;
      }
      spec.shortcuts.push_back(std::move(entry));
    }
  }
  *out = std::move(spec);
  return true;
}

std::vector<std::string> ShortcutSpecResourceNames(std::string_view os_name) {
  const std::string os = Lower(os_name);
  std::string prefix = "Unix_";
  if (os.find("win") != std::string::npos) {
    prefix = "Win_";
  } else if (os.starts_with("mac") && os.find("os", 3) != std::string::npos) {
    prefix = "Mac_";
  }
  return {prefix + "shortcutSpec.xml", "shortcutSpec.xml"};
}

}  // namespace tarvenix
