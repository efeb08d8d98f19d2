#ifndef ARCHIVE_PANEL_MESSAGES_H_
#define ARCHIVE_PANEL_MESSAGES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/message_table.h"
#include "archive/variable_substitution.h"

namespace tarvenix {

// One panel type as the message ids name it.
struct PanelTypeName {
  std::string full_name;   // "com.bv.lumivane.install.QXTargetPanel"
  std::string short_name;  // "QXTargetPanel"

  // The short name is the part after the last '.' or '$' of `full_name`.
  static PanelTypeName FromFullName(std::string_view full_name);
};

// A panel for the lookup of its texts.
struct PanelIdentity {
  // The panel's type first, then each more general type, up to and not
  // including the framework's base panel type.
  std::vector<PanelTypeName> types;
  std::string panel_id;  // may be empty
};

// The ids tried for the text `key` of `panel`, in order, the first present
// winning. For the panel's own type T and its panel id P:
//   T.full.P.key, T.short.P.key, P.key, T.full.key, T.short.key
// then for each more general type G:
//   G.full.P.key, G.short.P.key, G.full.key, G.short.key
// With a non-empty `alternate_name` A, only A.P.key, P.key, A.key are tried:
// A stands for both names and no more general type is tried. An empty panel id
// drops the forms that hold it. Repeated ids are listed once.
std::vector<std::string> PanelMessageIds(const PanelIdentity& panel, std::string_view key,
                                         std::string_view alternate_name = {});

// The text of the first id of PanelMessageIds() that `table` holds, with
// installer variables replaced through `variables`; nothing when none is there.
std::optional<std::string> FindPanelMessage(const MessageTable& table, const PanelIdentity& panel,
                                            std::string_view key, const VariableLookup& variables,
                                            std::string_view alternate_name = {});

// The page heading: the panel text "headline" (found under
// "<full panel name>.headline" in the installer's tables).
inline std::optional<std::string> FindPanelHeadline(const MessageTable& table,
                                                    const PanelIdentity& panel,
                                                    const VariableLookup& variables) {
  return FindPanelMessage(table, panel, "headline", variables);
}

}  // namespace tarvenix

#endif  // ARCHIVE_PANEL_MESSAGES_H_
