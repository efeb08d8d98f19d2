/*
 * Builds one window and takes it through asking, deleting and done, with state_ deciding which
 * user actions count. Clicks, Escape and the close button only call the two handlers; the owner
 * answers by calling ShowDeleting, ShowProgress and ShowDone or by destroying the object. The
 * widgets are created once in the constructor and later shown, hidden or disabled, so their
 * pointers hold until the destructor.
 */
#include "framework/gui/gtk_uninstaller_window.h"

#include "framework/gui/gobject_ptr.h"
#include "framework/gui/icon_map.h"

namespace tarvenix {
namespace {

constexpr int kWindowWidth = 480;
// A longer report scrolls inside this height.
constexpr int kReportHeight = 140;
// The product icon is a large picture; window managers want small ones.
constexpr int kIconSizes[] = {16, 32, 48, 128};

// Gives screen readers a name for a widget that carries no label of its own.
void SetAccessibleName(GtkWidget* widget, const std::string& name) {
  atk_object_set_name(gtk_widget_get_accessible(widget), name.c_str());
}

}  // namespace

// Build has to come first: until then window_ is null and the prompt would get no parent.
GtkUninstallerWindow::GtkUninstallerWindow(const GraphicalUninstallRun& run, GtkPrompt& prompt)
    : run_(run), prompt_(prompt) {
  Build();
  prompt_.SetParent(GTK_WINDOW(window_));
}

// The prompt outlives the window, so it lets go of the pointer before the widget is destroyed.
// Destroying the toplevel takes its child widgets with it.
GtkUninstallerWindow::~GtkUninstallerWindow() {
  prompt_.SetParent(nullptr);
  gtk_widget_destroy(window_);
}

// The fallback serves both a run without a message table and an id the table lacks. An entry that
// is found but empty is used as it is.
std::string GtkUninstallerWindow::Text(const char* id, const char* fallback) const {
  if (run_.messages != nullptr) {
    if (const std::string* text = run_.messages->Find(id)) return *text;
  }
  return fallback;
}

void GtkUninstallerWindow::Build() {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), Text("uninstaller.title", "Uninstaller").c_str());
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  // The signal handlers receive this as a bare pointer; it stays valid because the destructor
  // destroys the widget.
  g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkUninstallerWindow::OnDelete), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(&GtkUninstallerWindow::OnKeyPress), this);

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(column), 12);
  // Only the width is asked for. The height follows the content, so the window can grow when the
  // report appears although the user cannot resize it.
  gtk_widget_set_size_request(column, kWindowWidth, -1);
  gtk_container_add(GTK_CONTAINER(window_), column);

  GtkWidget* warning =
      gtk_label_new(Text("uninstaller.warning",
                         "The program installed in the following directory will be "
                         "removed:")
                        .c_str());
  gtk_label_set_xalign(GTK_LABEL(warning), 0);
  gtk_label_set_line_wrap(GTK_LABEL(warning), TRUE);
  gtk_box_pack_start(GTK_BOX(column), warning, FALSE, FALSE, 0);

  GtkWidget* directory = gtk_label_new(run_.install_path.c_str());
  gtk_label_set_xalign(GTK_LABEL(directory), 0);
  gtk_label_set_line_wrap(GTK_LABEL(directory), TRUE);
  // A path may have no spaces to break at, so it may wrap at any character.
  gtk_label_set_line_wrap_mode(GTK_LABEL(directory), PANGO_WRAP_CHAR);
  PangoAttrList* bold = pango_attr_list_new();
  pango_attr_list_insert(bold, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  gtk_label_set_attributes(GTK_LABEL(directory), bold);
  // The label holds its own reference to the list; this drops the one from its creation.
  pango_attr_list_unref(bold);
  gtk_box_pack_start(GTK_BOX(column), directory, FALSE, FALSE, 0);

  progress_ = gtk_progress_bar_new();
  SetAccessibleName(progress_, "Uninstallation progress");
  gtk_box_pack_start(GTK_BOX(column), progress_, FALSE, FALSE, 4);
  status_ = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(status_), 0);
  // A long path loses its middle, which keeps its start and the file name readable and stops it
  // from widening the window.
  gtk_label_set_ellipsize(GTK_LABEL(status_), PANGO_ELLIPSIZE_MIDDLE);
  gtk_box_pack_start(GTK_BOX(column), status_, FALSE, FALSE, 0);

  // What was left, once the deletion ended; hidden until then.
  // Its lines say for each path why it stays: refused, kept or not deletable.
  report_title_ =
      gtk_label_new((Text("uninstaller.undeleted.title", "Files left behind") + ":").c_str());
  gtk_label_set_xalign(GTK_LABEL(report_title_), 0);
  // Without this the gtk_widget_show_all at the end of Build would reveal the empty report.
  gtk_widget_set_no_show_all(report_title_, TRUE);
  gtk_box_pack_start(GTK_BOX(column), report_title_, FALSE, FALSE, 0);
  report_area_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(report_area_), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(report_area_), GTK_SHADOW_IN);
  gtk_widget_set_size_request(report_area_, -1, kReportHeight);
  report_ = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(report_), FALSE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(report_), GTK_WRAP_CHAR);
  SetAccessibleName(report_, Text("uninstaller.undeleted.title", "Files left behind").c_str());
  gtk_container_add(GTK_CONTAINER(report_area_), report_);
  gtk_widget_set_no_show_all(report_area_, TRUE);
  gtk_box_pack_start(GTK_BOX(column), report_area_, TRUE, TRUE, 0);

  GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(buttons), 6);
  uninstall_ = gtk_button_new_with_label(Text("uninstaller.uninstall", "Uninstall").c_str());
  quit_ = gtk_button_new_with_label(Text("uninstaller.quit", "Quit").c_str());
  gtk_container_add(GTK_CONTAINER(buttons), uninstall_);
  gtk_container_add(GTK_CONTAINER(buttons), quit_);
  gtk_box_pack_start(GTK_BOX(column), buttons, FALSE, FALSE, 4);
  gtk_widget_set_can_default(uninstall_, TRUE);
  gtk_widget_set_can_default(quit_, TRUE);
  // Enter now presses Uninstall. A widget must be marked as able to be the default before it is
  // made the default.
  gtk_window_set_default(GTK_WINDOW(window_), uninstall_);
  // The swapped connection passes this as the first argument, which the captureless lambda needs
  // to reach the object. The state test keeps a click from starting a second deletion.
  g_signal_connect_swapped(uninstall_, "clicked", G_CALLBACK(+[](GtkUninstallerWindow* self) {
                             if (self->state_ == State::kAsking && self->on_uninstall_) {
                               self->on_uninstall_();
                             }
                           }),
                           this);
  g_signal_connect_swapped(quit_, "clicked",
                           G_CALLBACK(+[](GtkUninstallerWindow* self) { self->Leave(); }), this);
  // Called on the column, not on the window, so nothing is on screen until Show.
  gtk_widget_show_all(column);
  gtk_widget_grab_focus(uninstall_);
}

// GtkUninstaller's FindWindow hands the window to listeners only once shown_ is set.
void GtkUninstallerWindow::Show() {
  gtk_widget_show(window_);
  shown_ = true;
}

// Disabling the buttons does not stop Escape or the close button; for those, Leave looks at
// state_.
void GtkUninstallerWindow::ShowDeleting() {
  state_ = State::kDeleting;
  gtk_widget_set_sensitive(uninstall_, FALSE);
  gtk_widget_set_sensitive(quit_, FALSE);
  gtk_label_set_text(GTK_LABEL(status_), Text("uninstaller.progress", "Removing files...").c_str());
}

// The total can still be 0 while no entry count has arrived; the bar then stays put and only the
// path changes. Position 3 of 12 gives 0.25, where integer division would give 0.
void GtkUninstallerWindow::ShowProgress(int position, int total, const std::string& path) {
  if (total > 0) {
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress_),
                                  static_cast<double>(position) / static_cast<double>(total));
  }
  gtk_label_set_text(GTK_LABEL(status_), path.c_str());
}

// Leaving is allowed again from here. The bar is set to full explicitly, since progress reports
// may be merged and the last one shown need not be the final position.
void GtkUninstallerWindow::ShowDone(const std::vector<std::string>& report) {
  state_ = State::kDone;
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress_), 1.0);
  gtk_label_set_text(GTK_LABEL(status_),
                     Text("uninstaller.finished", "Uninstallation finished").c_str());
  if (!report.empty()) {
    std::string text;
    for (const std::string& line : report) text += line + "\n";
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(report_)), text.c_str(), -1);
    // Shown one by one: showing all stops at a widget kept from it.
    gtk_widget_show(report_title_);
    gtk_widget_show(report_);
    gtk_widget_show(report_area_);
  }
  // Uninstall was the default button and is now gone, so Quit takes over both Enter and the focus.
  gtk_widget_hide(uninstall_);
  gtk_widget_set_sensitive(quit_, TRUE);
  gtk_window_set_default(GTK_WINDOW(window_), quit_);
  gtk_widget_grab_focus(quit_);
}

void GtkUninstallerWindow::SetTitle(const std::string& title) {
  gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}

// Returns false and leaves the current icon alone when the run has no reader, the entry cannot be
// read or the bytes are not an image. The error text is dropped, so the caller learns only that it
// failed.
bool GtkUninstallerWindow::SetIcon(const std::string& resource) {
  std::string bytes, err;
  if (!run_.read_entry || !run_.read_entry(resource, &bytes, &err)) return false;
  GObjectPtr<GdkPixbuf> icon = DecodeImage(bytes, &err);
  if (!icon) return false;
  GList* sizes = nullptr;
  for (int size : kIconSizes) {
    sizes =
        g_list_append(sizes, gdk_pixbuf_scale_simple(icon.get(), size, size, GDK_INTERP_BILINEAR));
  }
  // The window takes its own references to the scaled copies, so the list and the references it
  // holds are released right after.
  gtk_window_set_icon_list(GTK_WINDOW(window_), sizes);
  g_list_free_full(sizes, g_object_unref);
  return true;
}

// A window not yet realized has no surface to carry a cursor, so the call does nothing then. When
// busy is false, wait stays null, which returns the window to the inherited cursor.
void GtkUninstallerWindow::SetBusy(bool busy) {
  GdkWindow* surface = gtk_widget_get_window(window_);
  if (surface == nullptr) return;
  GObjectPtr<GdkCursor> wait;
  if (busy) wait = AdoptRef(gdk_cursor_new_from_name(gtk_widget_get_display(window_), "wait"));
  gdk_window_set_cursor(surface, wait.get());
  // The caller keeps the UI thread busy next: the cursor must reach the
  // display now, not at the next turn of the loop.
  gdk_display_flush(gtk_widget_get_display(window_));
}

// Quit, Escape and the close button all end here. The handler only records the outcome;
// GtkUninstaller's Run then leaves its loop and destroys the window.
void GtkUninstallerWindow::Leave() {
  // A half-deleted installation cannot be walked away from.
  if (state_ == State::kDeleting || !on_leave_) return;
  on_leave_();
}

// TRUE stops GTK's default handling, which would destroy the widget while window_ still points to
// it.
gboolean GtkUninstallerWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkUninstallerWindow*>(self)->Leave();
  return TRUE;  // the run ends the window itself
}

// Other keys return FALSE and go on to GTK, so Enter, Tab and the like keep working.
gboolean GtkUninstallerWindow::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  static_cast<GtkUninstallerWindow*>(self)->Leave();
  return TRUE;
}

}  // namespace tarvenix
