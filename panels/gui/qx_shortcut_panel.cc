#include "panels/gui/qx_shortcut_panel.h"

#include "panels/qx_shortcut_console_panel.h"
#include "panels/shortcut_rights_probe.h"

namespace tarvenix {

QXShortcutPanel::QXShortcutPanel(InstallerContext& context) : context_(context) {
  all_users_writable_ =
      ProbeAllUsersShortcuts(context.data->properties, *context.logger, WritingFileSystem(context));
}

GtkWidget* QXShortcutPanel::Widget() {
  // Never shown: the page passes itself over.
  if (root_ == nullptr) root_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  return root_;
}

void QXShortcutPanel::Activate() {
  SkipShortcuts(*context_.data, *context_.logger);
  frame().SkipPage();
}

}  // namespace tarvenix
