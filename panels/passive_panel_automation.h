#ifndef PANELS_PASSIVE_PANEL_AUTOMATION_H_
#define PANELS_PASSIVE_PANEL_AUTOMATION_H_

#include <string>

#include "framework/install/panel_forms.h"

namespace tarvenix {

// The unattended form of a page that has nothing to replay and nothing to
// record (welcome, licence, consent): an unattended installation passes it
// without asking, showing or storing anything. Its element in the answer file
// stays empty.
class PassivePanelAutomation : public PanelAutomation {
 public:
  void CreateInstallationRecord(InstallData& /*data*/, pugi::xml_node& /*panel_root*/) override {}
  bool RunAutomated(InstallData& /*data*/, const pugi::xml_node& /*panel_root*/,
                    std::string* /*err*/) override {
    return true;
  }
};

}  // namespace tarvenix

#endif  // PANELS_PASSIVE_PANEL_AUTOMATION_H_
