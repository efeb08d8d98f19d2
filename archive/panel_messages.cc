/*
 * Builds the ordered list of ids a panel's text may be stored under, then takes the first one the
 * table holds and replaces its variables. The order in which ids are added is their precedence,
 * and a repeated id keeps its first place.
 */
#include "archive/panel_messages.h"

#include <algorithm>

namespace tarvenix {

namespace {

// An empty first part leaves no dot, but a later one does: "a", "", "k" gives "a..k". Callers
// therefore leave out an empty panel id instead of passing it.
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string id;
  for (std::string_view part : parts) {
    if (!id.empty()) id.push_back('.');
    id.append(part);
  }
  return id;
}

class IdList {
 public:
  void Add(std::string id) {
    if (std::find(ids_.begin(), ids_.end(), id) == ids_.end()) ids_.push_back(std::move(id));
  }
  std::vector<std::string> Take() { return std::move(ids_); }

 private:
  std::vector<std::string> ids_;
};

}  // namespace

PanelTypeName PanelTypeName::FromFullName(std::string_view full_name) {
  const size_t cut = full_name.find_last_of(".$");
  const std::string_view short_name =
      cut == std::string_view::npos ? full_name : full_name.substr(cut + 1);
  return {std::string(full_name), std::string(short_name)};
}

std::vector<std::string> PanelMessageIds(const PanelIdentity& panel, std::string_view key,
                                         std::string_view alternate_name) {
  IdList ids;
  const std::string_view id = panel.panel_id;
  auto add_type = [&](std::string_view full, std::string_view short_name, bool own_type) {
    if (!id.empty()) {
      ids.Add(Join({full, id, key}));
      ids.Add(Join({short_name, id, key}));
      if (own_type) ids.Add(Join({id, key}));
    }
    ids.Add(Join({full, key}));
    ids.Add(Join({short_name, key}));
  };
  if (!alternate_name.empty()) {
    // One name serves as full and short name, so two of the five ids are repeats and three remain.
    add_type(alternate_name, alternate_name, true);
    return ids.Take();
  }
  bool own_type = true;
  for (const PanelTypeName& type : panel.types) {
    add_type(type.full_name, type.short_name, own_type);
    own_type = false;
  }
  // Without types the loop adds nothing, so the id built from the panel id alone is added here.
  if (own_type && !id.empty()) ids.Add(Join({id, key}));
  return ids.Take();
}

std::optional<std::string> FindPanelMessage(const MessageTable& table, const PanelIdentity& panel,
                                            std::string_view key, const VariableLookup& variables,
                                            std::string_view alternate_name) {
  for (const std::string& id : PanelMessageIds(panel, key, alternate_name)) {
    if (const std::string* text = table.Find(id)) return SubstituteVariables(*text, variables);
  }
  return std::nullopt;
}

}  // namespace tarvenix
