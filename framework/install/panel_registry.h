#ifndef FRAMEWORK_INSTALL_PANEL_REGISTRY_H_
#define FRAMEWORK_INSTALL_PANEL_REGISTRY_H_

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/panel_record.h"
#include "framework/install/installer_context.h"
#include "framework/install/panel_forms.h"

namespace tarvenix {

// The graphical, console and unattended forms of the pages, by class name. The panel
// list names each page by its graphical class; the framework finds the other
// forms from that name:
//   console:    a final "Panel" replaced by "ConsolePanel", then the name
//               followed by "Console", then by "ConsoleHelper";
//   unattended: the name followed by "Automation", then by "AutomationHelper".
// The first registered candidate wins. The graphical form is registered under
// the panel's own class name.
class PanelRegistry {
 public:
  using ConsoleFactory =
      std::function<std::unique_ptr<ConsolePanel>(InstallerContext& context, const PanelRecord&)>;
  using AutomationFactory = std::function<std::unique_ptr<PanelAutomation>(
      InstallerContext& context, const PanelRecord&)>;

  using GraphicalFactory =
      std::function<std::unique_ptr<GraphicalForm>(InstallerContext& context, const PanelRecord&)>;

  void RegisterGraphical(std::string class_name, GraphicalFactory factory);
  void RegisterConsole(std::string class_name, ConsoleFactory factory);
  void RegisterAutomation(std::string class_name, AutomationFactory factory);

  // The console form of the page whose graphical class is `panel_class`, or
  // null; *found gets the class name that matched.
  const ConsoleFactory* FindConsole(const std::string& panel_class, std::string* found) const;
  const AutomationFactory* FindAutomation(const std::string& panel_class, std::string* found) const;
  const GraphicalFactory* FindGraphical(const std::string& panel_class, std::string* found) const;

 private:
  std::map<std::string, GraphicalFactory> graphical_;
  std::map<std::string, ConsoleFactory> console_;
  std::map<std::string, AutomationFactory> automation_;
};

// The candidate class names, in the order they are tried.
std::vector<std::string> ConsoleFormCandidates(const std::string& panel_class);
std::vector<std::string> AutomationFormCandidates(const std::string& panel_class);

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_PANEL_REGISTRY_H_
