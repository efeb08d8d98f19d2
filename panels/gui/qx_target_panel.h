#ifndef PANELS_GUI_QX_TARGET_PANEL_H_
#define PANELS_GUI_QX_TARGET_PANEL_H_

#include <gtk/gtk.h>

#include "archive/panel_record.h"
#include "framework/gui/graphical_panel.h"
#include "panels/target_path_page.h"

namespace tarvenix {

// The installation-path page in the wizard: "Select the installation path: "
// over a 50-column path field (focused when shown) and "Browse...", which
// chooses a directory. The decisions are TargetPathPage's.
class QXTargetPanel : public GraphicalPanel {
 public:
  // `context` and `state` (may be null) must outlive the page; `profile`
  // names the product.
  QXTargetPanel(InstallerContext& context, const PanelRecord& panel,
                const InstallCheckerState* state, const ProductProfile& profile = kTarvenixProfile);

  GtkWidget* Widget() override;
  void Activate() override;
  bool IsValidated() override;
  void SaveData() override;
  void CreateInstallationRecord(InstallData& data, pugi::xml_node& panel_root) override;

 private:
  void Browse();
  std::string FieldText() const;

  InstallerContext& context_;
  TargetPathPage page_;
  GtkWidget* root_ = nullptr;
  GtkWidget* field_ = nullptr;
};

}  // namespace tarvenix

#endif  // PANELS_GUI_QX_TARGET_PANEL_H_
