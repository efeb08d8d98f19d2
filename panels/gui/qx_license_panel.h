#ifndef PANELS_GUI_QX_LICENSE_PANEL_H_
#define PANELS_GUI_QX_LICENSE_PANEL_H_

#include <memory>

#include "archive/panel_record.h"
#include "framework/gui/graphical_panel.h"
#include "framework/install/installer_context.h"
#include "panels/gui/held_widget.h"
#include "panels/licence_agreement.h"

namespace tarvenix {

// The licence page: the agreement in a word-wrapped read-only view and the
// acceptance box (LicenceAgreement), which has the focus when the page is
// shown. Next is locked until the box is ticked; each showing clears it.
// Enter in the agreement clicks the default button when it is enabled.
// Leaving by Next without the box ticked offers to quit instead.
class QXLicensePanel : public GraphicalPanel {
 public:
  // `context` (with its data and logger) must outlive the page. The texts
  // are read here, once.
  QXLicensePanel(InstallerContext& context, const PanelRecord& panel);

  GtkWidget* Widget() override;
  void Activate() override;
  bool IsValidated() override;

 private:
  static void OnToggled(GtkToggleButton* box, gpointer self);
  static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self);

  InstallerContext& context_;
  PanelRecord panel_;
  LicenceAgreement licence_;
  GtkWidget* root_ = nullptr;
  std::unique_ptr<HeldWidget> text_;
  std::unique_ptr<HeldWidget> box_;
};

}  // namespace tarvenix

#endif  // PANELS_GUI_QX_LICENSE_PANEL_H_
