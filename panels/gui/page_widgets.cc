/*
 * Helpers for the graphical pages: accessible names, a row of icon and label, and a search up a
 * path for a directory that exists.
 */
#include "panels/gui/page_widgets.h"

#include <sys/stat.h>

namespace tarvenix {

void SetAccessibleName(GtkWidget* widget, const std::string& name) {
  atk_object_set_name(gtk_widget_get_accessible(widget), name.c_str());
}

GtkWidget* NewIconLabel(GdkPixbuf* icon, const std::string& icon_name, const std::string& text,
                        GtkWidget** label) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  if (icon != nullptr) {
    GtkWidget* image = gtk_image_new_from_pixbuf(icon);
    gtk_widget_set_valign(image, GTK_ALIGN_CENTER);
    SetAccessibleName(image, icon_name);
    gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  }
  GtkWidget* text_label = gtk_label_new(text.c_str());
  gtk_label_set_xalign(GTK_LABEL(text_label), 0);
  gtk_box_pack_start(GTK_BOX(row), text_label, FALSE, FALSE, 0);
  if (label != nullptr) *label = text_label;
  return row;
}

// Strips the last component until stat finds a directory; a plain file does not count. With only
// /opt there, /opt/app/new goes to /opt/app and then /opt. A relative name with no slash left, or
// an empty path, gives /.
std::string ExistingDirectoryOf(const std::string& path) {
  std::string dir = path;
  struct stat st;
  while (!dir.empty() && dir != "/") {
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dir;
    const size_t slash = dir.rfind('/');
    if (slash == std::string::npos) break;
    dir = slash == 0 ? "/" : dir.substr(0, slash);
  }
  return "/";
}

}  // namespace tarvenix
