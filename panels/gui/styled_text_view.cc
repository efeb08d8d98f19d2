/*
 * Turns a list of styled runs into a GtkTextBuffer with tags, and finds links again from pointer
 * positions. Show inserts the runs, has TagNames translate each style into names and Tag supply
 * the matching tag. Mouse handlers go the other way: LinkAtPoint converts window coordinates to a
 * character offset and looks it up in text_, which must therefore describe exactly what the buffer
 * holds.
 */
#include "panels/gui/styled_text_view.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tarvenix {
namespace {

// Heading sizes relative to the body text, as browsers draw <h1> to <h6>.
constexpr double kHeadingScale[] = {2.0, 1.5, 1.17, 1.0, 0.83, 0.67};
constexpr int kIndentPixels = 24;
// Deeper nesting is drawn at this depth, which keeps the left margin at 8 * 24 = 192 pixels or
// less.
constexpr int kMaxIndent = 8;

// Creates a tag on first use and finds it in the buffer's table afterwards, as a table cannot hold
// two tags of one name. The table owns the tag, so callers must not release it. An unknown name
// gives null.
GtkTextTag* Tag(GtkTextBuffer* buffer, const std::string& name) {
  GtkTextTagTable* table = gtk_text_buffer_get_tag_table(buffer);
  if (GtkTextTag* tag = gtk_text_tag_table_lookup(table, name.c_str())) return tag;
  GtkTextTag* tag = nullptr;
  if (name == "bold") {
    tag = gtk_text_buffer_create_tag(buffer, "bold", "weight", PANGO_WEIGHT_BOLD, nullptr);
  } else if (name == "italic") {
    tag = gtk_text_buffer_create_tag(buffer, "italic", "style", PANGO_STYLE_ITALIC, nullptr);
  } else if (name == "underline") {
    tag = gtk_text_buffer_create_tag(buffer, "underline", "underline", PANGO_UNDERLINE_SINGLE,
                                     nullptr);
  } else if (name == "strike") {
    tag = gtk_text_buffer_create_tag(buffer, "strike", "strikethrough", TRUE, nullptr);
  } else if (name == "monospace") {
    tag = gtk_text_buffer_create_tag(buffer, "monospace", "family", "monospace", nullptr);
  } else if (name == "link") {
    tag = gtk_text_buffer_create_tag(buffer, "link", "foreground", "#0000EE", "underline",
                                     PANGO_UNDERLINE_SINGLE, nullptr);
  } else if (name.starts_with("h")) {
    // TagNames only produces "h1" to "h6", which keeps the index inside the table: "h2" gives
    // level 2 and kHeadingScale[1], 1.5. A new tag name starting with "h" must be tested before
    // this branch.
    int level = name[1] - '0';
    tag = gtk_text_buffer_create_tag(buffer, name.c_str(), "scale", kHeadingScale[level - 1],
                                     nullptr);
  } else if (name.starts_with("indent")) {
    // The number follows the six letters of "indent": "indent3" gives a margin of 3 * 24 = 72
    // pixels.
    int depth = std::stoi(name.substr(6));
    tag = gtk_text_buffer_create_tag(buffer, name.c_str(), "left-margin", depth * kIndentPixels,
                                     nullptr);
  }
  return tag;
}

std::vector<std::string> TagNames(const TextStyle& style) {
  std::vector<std::string> names;
  if (style.bold) names.push_back("bold");
  if (style.italic) names.push_back("italic");
  if (style.underline) names.push_back("underline");
  if (style.strike) names.push_back("strike");
  if (style.monospace) names.push_back("monospace");
  if (!style.link.empty()) names.push_back("link");
  // Levels outside 1 to 6 get no heading tag, so Tag never indexes past its scale table.
  if (style.heading >= 1 && style.heading <= 6)
    names.push_back("h" + std::to_string(style.heading));
  // An indent of 11 becomes "indent8".
  if (style.indent > 0)
    names.push_back("indent" + std::to_string(std::min(style.indent, kMaxIndent)));
  return names;
}

}  // namespace

StyledTextView::StyledTextView(std::function<void(const std::string&)> on_link)
    : on_link_(std::move(on_link)), view_(gtk_text_view_new(), this) {
  GtkTextView* view = GTK_TEXT_VIEW(view_.get());
  gtk_text_view_set_editable(view, FALSE);
  gtk_text_view_set_wrap_mode(view, GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_cursor_visible(view, FALSE);
  gtk_widget_add_events(view_.get(), GDK_POINTER_MOTION_MASK);
  view_.Connect("motion-notify-event", G_CALLBACK(OnMotion));
  // "event-after" comes once the view's own handlers have run, so the selection is already up to
  // date when OnEventAfter looks at it.
  view_.Connect("event-after", G_CALLBACK(OnEventAfter));
}

void StyledTextView::Show(StyledText text) {
  // Kept beyond this call because LinkAtPoint searches it on later mouse events.
  text_ = std::move(text);
  GtkTextView* view = GTK_TEXT_VIEW(view_.get());
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
  // Clears the text but not the tag table, so tags made for earlier content are reused.
  gtk_text_buffer_set_text(buffer, "", 0);
  GtkTextIter end;
  for (const TextRun& run : text_.runs) {
    gtk_text_buffer_get_end_iter(buffer, &end);
    // Inserting text invalidates iterators, so the start of the run is remembered as a character
    // offset and turned into an iterator again afterwards. With runs "ab" and "cd", the second is
    // tagged from 2 to 4.
    const int start_offset = gtk_text_iter_get_offset(&end);
    // The length is in bytes, unlike the offsets around it, which count characters.
    gtk_text_buffer_insert(buffer, &end, run.text.data(), static_cast<int>(run.text.size()));
    GtkTextIter start;
    gtk_text_buffer_get_iter_at_offset(buffer, &start, start_offset);
    gtk_text_buffer_get_end_iter(buffer, &end);
    for (const std::string& name : TagNames(run.style)) {
      if (GtkTextTag* tag = Tag(buffer, name)) gtk_text_buffer_apply_tag(buffer, tag, &start, &end);
    }
  }
  GtkTextIter start;
  gtk_text_buffer_get_start_iter(buffer, &start);
  gtk_text_buffer_place_cursor(buffer, &start);
  gtk_text_view_scroll_to_mark(view, gtk_text_buffer_get_insert(buffer), 0.0, TRUE, 0.0, 0.0);
  if (GtkAdjustment* vertical = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view))) {
    gtk_adjustment_set_value(vertical, gtk_adjustment_get_lower(vertical));
  }
}

const std::string* StyledTextView::LinkAtPoint(GdkWindow* window, double x, double y) const {
  GtkTextView* view = GTK_TEXT_VIEW(view_.get());
  GtkTextWindowType type = gtk_text_view_get_window_type(view, window);
  // Points in the view's border windows are not over text.
  if (type != GTK_TEXT_WINDOW_TEXT && type != GTK_TEXT_WINDOW_WIDGET) return nullptr;
  int buffer_x = 0, buffer_y = 0;
  // The conversion takes scrolling into account; event coordinates are relative to the window.
  gtk_text_view_window_to_buffer_coords(view, type, static_cast<int>(x), static_cast<int>(y),
                                        &buffer_x, &buffer_y);
  GtkTextIter iter;
  int trailing = 0;
  if (!gtk_text_view_get_iter_at_position(view, &iter, &trailing, buffer_x, buffer_y)) {
    return nullptr;
  }
  // Past the end of a line the nearest character is not under the pointer.
  GdkRectangle box;
  gtk_text_view_get_iter_location(view, &iter, &box);
  // With a box at x 100 and width 8, 100 to 108 count as a hit and 120 does not. A zero-width
  // character is treated as one pixel wide.
  if (buffer_x < box.x || buffer_x > box.x + std::max(box.width, 1)) return nullptr;
  return text_.LinkAt(static_cast<size_t>(gtk_text_iter_get_offset(&iter)));
}

void StyledTextView::SetHandCursor(bool hand) {
  // Motion events arrive in quick succession; a cursor is made only when its shape changes.
  if (hand == hand_) return;
  GdkWindow* window = gtk_text_view_get_window(GTK_TEXT_VIEW(view_.get()), GTK_TEXT_WINDOW_TEXT);
  // Before the view is realized there is no window. hand_ is left alone then, so a later call
  // tries again.
  if (window == nullptr) return;
  hand_ = hand;
  GdkCursor* cursor =
      gdk_cursor_new_from_name(gdk_window_get_display(window), hand ? "pointer" : "text");
  gdk_window_set_cursor(window, cursor);
  // The window keeps its own reference to the cursor.
  if (cursor != nullptr) g_object_unref(cursor);
}

gboolean StyledTextView::OnMotion(GtkWidget* /*widget*/, GdkEventMotion* event, gpointer self) {
  auto* view = static_cast<StyledTextView*>(self);
  view->SetHandCursor(view->LinkAtPoint(event->window, event->x, event->y) != nullptr);
  // FALSE lets the view handle the motion too, for example to extend a selection.
  return FALSE;
}

void StyledTextView::OnEventAfter(GtkWidget* widget, GdkEvent* event, gpointer self) {
  auto* view = static_cast<StyledTextView*>(self);
  // The type is tested first, because event->button is only meaningful for button events.
  if (event->type != GDK_BUTTON_RELEASE || event->button.button != GDK_BUTTON_PRIMARY) return;
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget));
  GtkTextIter from, to;
  // The end of a drag that selected text is no click on a link.
  if (gtk_text_buffer_get_selection_bounds(buffer, &from, &to)) return;
  if (const std::string* link =
          view->LinkAtPoint(event->button.window, event->button.x, event->button.y)) {
    view->on_link_(*link);
  }
}

}  // namespace tarvenix
