#ifndef PANELS_GUI_QX_SHORTCUT_PANEL_H_
#define PANELS_GUI_QX_SHORTCUT_PANEL_H_

#include <gtk/gtk.h>

#include <memory>

#include "framework/gui/graphical_panel.h"
#include "panels/shortcut_page_model.h"
#include "panels/windows_shortcuts.h"

namespace tarvenix {

// The shortcut page in the wizard. Building it probes whether shortcuts
// could be made for every user (shortcut_rights_probe.h). Off Windows, and
// on Windows without the shell's shortcut service, it asks the wizard to
// pass it over when shown: the Linux menu entry comes from the payload's
// desktop-entry script. On Windows with the service it shows the choices of
// ShortcutPageModel (start menu, desktop, start-up, for whom, program group)
// and makes the shortcuts on Next; its answer-file element then holds the
// choices.
class QXShortcutPanel : public GraphicalPanel {
 public:
  // `context` and `service` (may be null: none on this system) must outlive
  // the page.
  explicit QXShortcutPanel(InstallerContext& context, WindowsShortcutService* service = nullptr);

  GtkWidget* Widget() override;
  void Activate() override;
  bool IsValidated() override;
  void CreateInstallationRecord(InstallData& data, pugi::xml_node& panel_root) override;

  bool all_users_writable() const { return all_users_writable_; }

 private:
  void BuildChoices();
  // Shows the model's view in the widgets.
  void Show();

  InstallerContext& context_;
  bool all_users_writable_ = false;
  std::unique_ptr<WindowsShortcuts> shortcuts_;
  std::unique_ptr<ShortcutPageModel> model_;
  bool skipped_ = true;
  bool showing_ = false;  // widgets being set from the model: their signals are ours
  GtkWidget* root_ = nullptr;
  GtkWidget* menu_ = nullptr;
  GtkWidget* desktop_ = nullptr;
  GtkWidget* startup_ = nullptr;
  GtkWidget* list_label_ = nullptr;
  GtkWidget* list_ = nullptr;
  GtkWidget* user_box_ = nullptr;
  GtkWidget* current_user_ = nullptr;
  GtkWidget* all_users_ = nullptr;
  GtkWidget* group_ = nullptr;
  GtkWidget* default_ = nullptr;
};

}  // namespace tarvenix

#endif  // PANELS_GUI_QX_SHORTCUT_PANEL_H_
