#ifndef PANELS_QX_FINISH_PANEL_AUTOMATION_H_
#define PANELS_QX_FINISH_PANEL_AUTOMATION_H_

#include <string>

#include "framework/install/panel_forms.h"
#include "runtime/product_profile.h"

namespace tarvenix {

// The finish page unattended: only the uninstall entries
// (WriteFinishUninstallEntries) under the installation directory
// INSTALL_PATH; no message, no preference, no shell start-up file. A product
// whose profile says so gets no uninstaller entry here, only its menu entry
// registered. Its element in the answer file stays empty; a failure does not
// stop the replay.
class QXFinishPanelAutomation : public PanelAutomation {
 public:
  explicit QXFinishPanelAutomation(const ProductProfile& profile = kTarvenixProfile)
      : profile_(profile) {}

  void CreateInstallationRecord(InstallData& /*data*/, pugi::xml_node& /*panel_root*/) override {}
  bool RunAutomated(InstallData& data, const pugi::xml_node& panel_root, std::string* err) override;

 private:
  const ProductProfile& profile_;
};

}  // namespace tarvenix

#endif  // PANELS_QX_FINISH_PANEL_AUTOMATION_H_
