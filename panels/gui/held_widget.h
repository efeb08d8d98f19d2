#ifndef PANELS_GUI_HELD_WIDGET_H_
#define PANELS_GUI_HELD_WIDGET_H_

#include <gtk/gtk.h>

namespace tarvenix {

// A widget whose signals call back into `owner` (a page). The wizard may
// destroy its window before or after the pages, and no handler may outlive
// its page: this keeps one reference on the widget (destroying a widget does
// not free it while one remains) and disconnects the owner's handlers when it
// goes.
class HeldWidget {
 public:
  // Takes the floating reference of a new widget.
  HeldWidget(GtkWidget* widget, void* owner)
      : widget_(GTK_WIDGET(g_object_ref_sink(G_OBJECT(widget)))), owner_(owner) {}
  HeldWidget(const HeldWidget&) = delete;
  HeldWidget& operator=(const HeldWidget&) = delete;
  ~HeldWidget() {
    g_signal_handlers_disconnect_by_data(widget_, owner_);
    g_object_unref(widget_);
  }

  GtkWidget* get() const { return widget_; }

  // Connects `handler` with the owner as its data.
  void Connect(const char* signal, GCallback handler) {
    g_signal_connect(widget_, signal, handler, owner_);
  }

 private:
  GtkWidget* widget_;
  void* owner_;
};

}  // namespace tarvenix

#endif  // PANELS_GUI_HELD_WIDGET_H_
