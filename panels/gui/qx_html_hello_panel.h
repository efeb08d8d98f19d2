#ifndef PANELS_GUI_QX_HTML_HELLO_PANEL_H_
#define PANELS_GUI_QX_HTML_HELLO_PANEL_H_

#include <memory>

#include "archive/panel_record.h"
#include "framework/gui/graphical_panel.h"
#include "framework/install/installer_context.h"
#include "panels/gui/styled_text_view.h"
#include "panels/hello_page_source.h"

namespace tarvenix {

// The welcome page: the page resource (HelloPageSource) as styled text in a
// read-only view, read again at each showing and shown from its top. Links
// open in the desktop's browser. A page that cannot be read is reported on
// the error stream and the view keeps what it showed; the user can always go
// on.
class QXHTMLHelloPanel : public GraphicalPanel {
 public:
  // `context` (with its data and logger) must outlive the page.
  QXHTMLHelloPanel(InstallerContext& context, const PanelRecord& panel);

  GtkWidget* Widget() override;
  void Activate() override;

 private:
  InstallerContext& context_;
  PanelRecord panel_;
  HelloPageSource source_;
  std::unique_ptr<StyledTextView> view_;
  GtkWidget* root_ = nullptr;
};

}  // namespace tarvenix

#endif  // PANELS_GUI_QX_HTML_HELLO_PANEL_H_
