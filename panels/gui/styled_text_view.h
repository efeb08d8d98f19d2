#ifndef PANELS_GUI_STYLED_TEXT_VIEW_H_
#define PANELS_GUI_STYLED_TEXT_VIEW_H_

#include <functional>
#include <string>

#include <gtk/gtk.h>

#include "panels/gui/held_widget.h"
#include "panels/xhtml_text.h"

namespace tarvenix {

// A read-only text view showing StyledText with text tags: weights, slants,
// underlines, monospace, heading sizes, indents, and links drawn in blue and
// underlined. Over a link the pointer becomes a hand; a click on a link (not
// the end of a selection) hands its address to `on_link`.
class StyledTextView {
 public:
  explicit StyledTextView(std::function<void(const std::string&)> on_link);
  StyledTextView(const StyledTextView&) = delete;
  StyledTextView& operator=(const StyledTextView&) = delete;

  GtkWidget* widget() const { return view_.get(); }

  // Replaces the content and shows it from its top, caret at its start.
  void Show(StyledText text);

 private:
  static gboolean OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer self);
  static void OnEventAfter(GtkWidget* widget, GdkEvent* event, gpointer self);

  // The link under point (x, y) of `window`, one of the view's windows.
  const std::string* LinkAtPoint(GdkWindow* window, double x, double y) const;
  void SetHandCursor(bool hand);

  std::function<void(const std::string&)> on_link_;
  HeldWidget view_;
  StyledText text_;
  bool hand_ = false;
};

}  // namespace tarvenix

#endif  // PANELS_GUI_STYLED_TEXT_VIEW_H_
