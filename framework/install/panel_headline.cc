/*
 * Builds a panel's identity from its class name and id and looks its headline up in the messages,
 * resolving variables through a callback that borrows the install data for the length of the call.
 */
#include "framework/install/panel_headline.h"

#include "archive/panel_messages.h"

namespace tarvenix {

std::optional<std::string> FindPanelHeadline(const InstallData& data, const PanelRecord& panel) {
  PanelIdentity identity{{PanelTypeName::FromFullName(panel.class_name.value_or(""))},
                         panel.panel_id.value_or("")};
  const Variables& vars = data.variables;
  return FindPanelHeadline(data.messages, identity,
                           [&vars](std::string_view name) { return vars.Get(name); });
}

std::string PanelHeadline(const InstallData& data, const PanelRecord& panel) {
  std::optional<std::string> headline = FindPanelHeadline(data, panel);
  // A panel record without a class name falls back to plain ".headline".
  return headline ? *headline : panel.class_name.value_or("") + ".headline";
}

}  // namespace tarvenix
