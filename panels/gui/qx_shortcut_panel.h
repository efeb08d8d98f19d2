#ifndef PANELS_GUI_QX_SHORTCUT_PANEL_H_
#define PANELS_GUI_QX_SHORTCUT_PANEL_H_

#include <gtk/gtk.h>

#include "framework/gui/graphical_panel.h"

namespace tarvenix {

// The shortcut page in the wizard. Building it probes whether shortcuts
// could be made for every user (shortcut_rights_probe.h); on being shown it
// asks the wizard to pass it over: the Linux menu entry comes from the
// payload's desktop-entry script, and this build has no Windows shortcut
// writer. It records nothing in the answer file beyond its empty element.
class QXShortcutPanel : public GraphicalPanel {
 public:
  // `context` must outlive the page.
  explicit QXShortcutPanel(InstallerContext& context);

  GtkWidget* Widget() override;
  void Activate() override;

  bool all_users_writable() const { return all_users_writable_; }

 private:
  InstallerContext& context_;
  bool all_users_writable_ = false;
  GtkWidget* root_ = nullptr;
};

}  // namespace tarvenix

#endif  // PANELS_GUI_QX_SHORTCUT_PANEL_H_
