#ifndef FRAMEWORK_INSTALL_PANEL_HEADLINE_H_
#define FRAMEWORK_INSTALL_PANEL_HEADLINE_H_

#include <optional>
#include <string>

#include "archive/panel_record.h"
#include "framework/unpack/install_data.h"

namespace tarvenix {

// The page's headline: the text of "<full panel class>.headline" (or of
// another id a panel text goes by) in the installer's tables, with installer
// variables replaced; nothing when no table has it.
std::optional<std::string> FindPanelHeadline(const InstallData& data, const PanelRecord& panel);

// The same, with "<full panel class>.headline" itself standing in when no
// table has it, so that a page always has a heading.
std::string PanelHeadline(const InstallData& data, const PanelRecord& panel);

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_PANEL_HEADLINE_H_
