#ifndef PANELS_GUI_PAGE_WIDGETS_H_
#define PANELS_GUI_PAGE_WIDGETS_H_

// Small pieces the graphical pages share.

#include <string>

#include <gtk/gtk.h>

namespace tarvenix {

// The name a screen reader gives `widget` (images, bars, fields: what has
// no label of its own).
void SetAccessibleName(GtkWidget* widget, const std::string& name);

// A row with `icon` (null: none), named `icon_name` for screen readers,
// before a label holding `text`, aligned to the leading edge. *label (when
// not null) gets the label.
GtkWidget* NewIconLabel(GdkPixbuf* icon, const std::string& icon_name, const std::string& text,
                        GtkWidget** label = nullptr);

// The nearest directory at or above `path` that exists; "/" at worst.
std::string ExistingDirectoryOf(const std::string& path);

}  // namespace tarvenix

#endif  // PANELS_GUI_PAGE_WIDGETS_H_
