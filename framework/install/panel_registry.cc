/*
 * Keeps one map of factories per kind of form and answers lookups by a panel's graphical class
 * name. Console and unattended lookups build a list of candidate names and return the first one
 * registered, while the graphical lookup uses the name as it is. The returned pointers refer to
 * factories inside the maps, so the registry must outlive their use.
 */
#include "framework/install/panel_registry.h"

#include <string_view>

namespace tarvenix {

std::vector<std::string> ConsoleFormCandidates(const std::string& panel_class) {
  constexpr std::string_view kPanel = "Panel";
  std::vector<std::string> names;
  // The strict size test leaves the bare name "Panel" out of this rule. "HelloPanel" gives
  // "HelloConsolePanel", "HelloPanelConsole" and "HelloPanelConsoleHelper", while "Hello" gives
  // only "HelloConsole" and "HelloConsoleHelper".
  if (panel_class.size() > kPanel.size() &&
      panel_class.compare(panel_class.size() - kPanel.size(), kPanel.size(), kPanel) == 0) {
    names.push_back(panel_class.substr(0, panel_class.size() - kPanel.size()) + "ConsolePanel");
  }
  names.push_back(panel_class + "Console");
  names.push_back(panel_class + "ConsoleHelper");
  return names;
}

std::vector<std::string> AutomationFormCandidates(const std::string& panel_class) {
  return {panel_class + "Automation", panel_class + "AutomationHelper"};
}

// Registering a name again replaces the earlier factory, here and in the two methods below.
void PanelRegistry::RegisterGraphical(std::string class_name, GraphicalFactory factory) {
  graphical_[std::move(class_name)] = std::move(factory);
}

void PanelRegistry::RegisterConsole(std::string class_name, ConsoleFactory factory) {
  console_[std::move(class_name)] = std::move(factory);
}

void PanelRegistry::RegisterAutomation(std::string class_name, AutomationFactory factory) {
  automation_[std::move(class_name)] = std::move(factory);
}

// *found is written only on a match, so a caller must not rely on it after a null result. The same
// holds for the other two lookups.
const PanelRegistry::ConsoleFactory* PanelRegistry::FindConsole(const std::string& panel_class,
                                                                std::string* found) const {
  for (const std::string& name : ConsoleFormCandidates(panel_class)) {
    auto it = console_.find(name);
    if (it != console_.end()) {
      *found = name;
      return &it->second;
    }
  }
  return nullptr;
}

const PanelRegistry::AutomationFactory* PanelRegistry::FindAutomation(
    const std::string& panel_class, std::string* found) const {
  for (const std::string& name : AutomationFormCandidates(panel_class)) {
    auto it = automation_.find(name);
    if (it != automation_.end()) {
      *found = name;
      return &it->second;
    }
  }
  return nullptr;
}

const PanelRegistry::GraphicalFactory* PanelRegistry::FindGraphical(const std::string& panel_class,
                                                                    std::string* found) const {
  auto it = graphical_.find(panel_class);
  if (it == graphical_.end()) return nullptr;
  *found = panel_class;
  return &it->second;
}

}  // namespace tarvenix
