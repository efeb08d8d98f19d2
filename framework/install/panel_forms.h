#ifndef FRAMEWORK_INSTALL_PANEL_FORMS_H_
#define FRAMEWORK_INSTALL_PANEL_FORMS_H_

#include <map>
#include <string>

namespace pugi {
class xml_node;
}

namespace tarvenix {

class Console;
struct InstallData;

// One key of the options template: the value a page would start from, and
// what the key is, for the comment above it.
struct OptionKey {
  std::string value;
  std::string description;
  bool operator==(const OptionKey&) const = default;
};
using OptionsTemplate = std::map<std::string, OptionKey>;

// The console form of a page. Returning false ends the console installation
// as failed (or aborted, when the page said so through the framework).
class ConsolePanel {
 public:
  virtual ~ConsolePanel() = default;
  // Interactive dialogue on the console.
  virtual bool Run(InstallData& data, Console& console) = 0;
  // Installation from a properties file ("-options").
  virtual bool RunWithProperties(InstallData& data,
                                 const std::map<std::string, std::string>& properties) = 0;
  // Adds the page's keys to the options template ("-options-template"). The
  // keys are also the ones RunWithProperties reads: any other key of an
  // options file is reported as read by no page.
  virtual bool GenerateOptions(InstallData& /*data*/, OptionsTemplate* /*tmpl*/) { return true; }
  // Adds the page's children to its answer-file element.
  virtual void CreateInstallationRecord(InstallData& /*data*/, pugi::xml_node& /*panel_root*/) {}
};

// The unattended form of a page: replays the page's element of an answer file.
class PanelAutomation {
 public:
  virtual ~PanelAutomation() = default;
  virtual void CreateInstallationRecord(InstallData& data, pugi::xml_node& panel_root) = 0;
  // false (with *err) stops the unattended installation as failed.
  virtual bool RunAutomated(InstallData& data, const pugi::xml_node& panel_root,
                            std::string* err) = 0;
  // Applies overrides given on the command line or in a defaults file.
  virtual void ProcessOptions(InstallData& /*data*/,
                              const std::map<std::string, std::string>& /*overrides*/) {}
};

// The graphical form of a page. Its widgets live in the graphical module
// (framework/gui, panels/gui), which alone links the toolkit; the framework
// only keeps and hands out the forms the module registered.
class GraphicalForm {
 public:
  virtual ~GraphicalForm() = default;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_PANEL_FORMS_H_
