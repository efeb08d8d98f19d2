#ifndef PANELS_GUI_QX_ANALYTICS_PANEL_H_
#define PANELS_GUI_QX_ANALYTICS_PANEL_H_

#include <memory>
#include <string>

#include "framework/gui/graphical_panel.h"
#include "framework/install/installer_context.h"
#include "panels/analytics_consent_page.h"
#include "panels/gui/held_widget.h"

namespace tarvenix {

// The privacy and consent page. Building it records the consent
// (AnalyticsConsentPage). It shows the confirmation box with its text and the
// terms link, the notice, and the data-collection notice link with the
// information icon; links open in the desktop's browser. Next is locked until
// the box is ticked; each showing clears it; leaving by Next without it
// offers to quit instead.
class QXAnalyticsPanel : public GraphicalPanel {
 public:
  // `context` (with its data and logger) must outlive the page.
  explicit QXAnalyticsPanel(InstallerContext& context);

  GtkWidget* Widget() override;
  void Activate() override;
  bool IsValidated() override;

 private:
  static void OnToggled(GtkToggleButton* box, gpointer self);
  static gboolean OnActivateLink(GtkLinkButton* link, gpointer self);

  // A link button showing `text` in `colour` (underlined when asked) with
  // `icon` on its left when there is one.
  std::unique_ptr<HeldWidget> Link(const std::string& text, const std::string& address,
                                   const char* colour, bool underline, const char* font,
                                   GdkPixbuf* icon);

  InstallerContext& context_;
  AnalyticsConsentPage consent_;
  GtkWidget* root_ = nullptr;
  std::unique_ptr<HeldWidget> box_;
  std::unique_ptr<HeldWidget> terms_;
  std::unique_ptr<HeldWidget> notice_;
};

}  // namespace tarvenix

#endif  // PANELS_GUI_QX_ANALYTICS_PANEL_H_
