/*
 * The view is built once, while its text goes from source_ through ParseXhtml() into view_ at each
 * Activate(). A failed load returns before the view is touched. The accessible name starts as the
 * panel's headline and gives way to the document's title when it has one.
 */
#include "panels/gui/qx_html_hello_panel.h"

#include <optional>
#include <string>

#include "common/file_util.h"
#include "framework/install/panel_headline.h"
#include "panels/browser_link.h"

namespace tarvenix {
namespace {

// The view's inner border on every side, in logical pixels.
constexpr int kViewPadding = 5;
// How tall the view asks to be; it grows into the page's room.
constexpr int kViewRequestHeight = 120;

}  // namespace

QXHTMLHelloPanel::QXHTMLHelloPanel(InstallerContext& context, const PanelRecord& panel)
    : context_(context), panel_(panel), source_(panel) {}

GtkWidget* QXHTMLHelloPanel::Widget() {
  if (root_ != nullptr) return root_;
  view_ = std::make_unique<StyledTextView>(
      [this](const std::string& address) { OpenLink(context_.runner, address); });
  GtkWidget* text = view_->widget();
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(text), kViewPadding);
  gtk_text_view_set_right_margin(GTK_TEXT_VIEW(text), kViewPadding);
  gtk_text_view_set_top_margin(GTK_TEXT_VIEW(text), kViewPadding);
  gtk_text_view_set_bottom_margin(GTK_TEXT_VIEW(text), kViewPadding);

  GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
  // Each scroll bar appears just when the text exceeds the room in its direction.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
  // A long page scrolls here, inside the page's room, not the frame's.
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroll), kViewRequestHeight);
  gtk_container_add(GTK_CONTAINER(scroll), text);
  gtk_widget_set_hexpand(scroll, TRUE);
  gtk_widget_set_vexpand(scroll, TRUE);

  root_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(root_), scroll, TRUE, TRUE, 0);
  // Gives assistive technology a name for the view before a page has been loaded.
  atk_object_set_name(gtk_widget_get_accessible(text),
                      PanelHeadline(*context_.data, panel_).c_str());
  gtk_widget_show_all(root_);
  return root_;
}

void QXHTMLHelloPanel::Activate() {
  // Makes sure view_ exists, since the lines below use it without a check; on later showings this
  // returns at once.
  Widget();
  std::string err;
  std::optional<std::string> page = source_.Load(*context_.data, *context_.logger, &err);
  if (!page) {
    PrintErrorLine(err);
    return;
  }
  StyledText styled = ParseXhtml(*page);
  // Read before `styled` is moved into the view. A page without a title leaves the name alone, so
  // a title set at an earlier showing would stay.
  if (!styled.title.empty()) {
    atk_object_set_name(gtk_widget_get_accessible(view_->widget()), styled.title.c_str());
  }
  view_->Show(std::move(styled));
}

}  // namespace tarvenix
