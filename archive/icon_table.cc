/*
 * Maps icon ids to image paths, keeping icons and sysicons in separate maps. BuiltIn fills the
 * icon map from a fixed id list, and LoadOver lays the entries of an XML document over whatever
 * the table holds. Lookups return a pointer into the map, not a copy.
 */
#include "archive/icon_table.h"

#include <pugixml.hpp>

#include "archive/xml_resource.h"

namespace tarvenix {

namespace {

const std::string* FindIn(const std::map<std::string, std::string, std::less<>>& map,
                          std::string_view id) {
  // The map's std::less<> comparator lets find take the string_view without building a
  // std::string.
  auto it = map.find(id);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

const std::vector<std::string_view>& IconTable::BuiltInIconIds() {
  // The ids that the frame, the dialogs and the pages ask for.
  static const std::vector<std::string_view> kIds = {
      "JFrameIcon", "stepback", "stepforward", "check", "done", "stop",      "information", "help",
      "tip",        "home",     "preferences", "open",  "edit", "link16x16", "history",
  };
  return kIds;
}

IconTable IconTable::BuiltIn() {
  IconTable table;
  for (std::string_view id : BuiltInIconIds()) {
    // For example, "help" becomes "/com/izforge/izpack/img/help.png".
    table.icons_.emplace(id, std::string(kBuiltInIconDir) + std::string(id) + ".png");
  }
  return table;
}

bool IconTable::LoadOver(std::string_view bytes, std::string_view name,
                         const ImageExists& image_exists, std::vector<std::string>* warnings,
                         std::string* err) {
  pugi::xml_document doc;
  // Both failure returns come before the first change to a map, which is what leaves the table
  // unchanged on error.
  if (!LoadXmlResource(bytes, name, pugi::encoding_auto, "malformed XML", &doc, err)) return false;
  const pugi::xml_node root = ExpectXmlRoot(doc, name, "icons", err);
  if (!root) return false;
  auto warn = [&](std::string line) {
    if (warnings) warnings->push_back(std::string(name) + ": " + std::move(line));
  };
  for (pugi::xml_node entry : root.children()) {
    const std::string_view kind = entry.name();
    std::map<std::string, std::string, std::less<>>* map = nullptr;
    if (kind == "icon") {
      map = &icons_;
    } else if (kind == "sysicon") {
      map = &sysicons_;
    } else {
      continue;
    }
    const pugi::xml_attribute id = entry.attribute("id");
    const pugi::xml_attribute res = entry.attribute("res");
    if (!id || !res) {
      // When both attributes are missing, the message names only id.
      warn("<" + std::string(kind) + "> without " + (id ? "res" : "id") + " skipped");
      continue;
    }
    // Checked before the insert, so an entry with a missing image leaves an earlier path for that
    // id in place.
    if (!image_exists(res.value())) {
      warn(std::string(kind) + " '" + id.value() + "': image " + res.value() +
           " not found, skipped");
      continue;
    }
    // If the document repeats an id within one kind, the last usable entry wins.
    map->insert_or_assign(id.value(), res.value());
  }
  return true;
}

const std::string* IconTable::FindIcon(std::string_view id) const { return FindIn(icons_, id); }

const std::string* IconTable::FindSysIcon(std::string_view id) const {
  return FindIn(sysicons_, id);
}

}  // namespace tarvenix
