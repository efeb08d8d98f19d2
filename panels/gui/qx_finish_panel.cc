/*
 * Widget() builds an empty frame of two boxes and Activate() fills them once the result is known,
 * so Widget() has to run first. Activate() then blocks input and leaves an idle source behind,
 * whose callback runs CloseInstallation() and gives input back. The closing work and the answer
 * file button both get their paths through ChooseFile(), which runs a nested main loop until the
 * user answers. closing_source_ is non-zero just while the idle call is pending, and the
 * destructor relies on that.
 */
#include "panels/gui/qx_finish_panel.h"

#include "framework/files/answer_file.h"
#include "panels/gui/page_widgets.h"

namespace tarvenix {
namespace {

constexpr char kReportFileName[] = "installation-problems.txt";

// The layout is made from the label's own Pango context, so the width is in its font and in
// pixels, comparable with frame().width(). Attributes set on the label do not enter into it.
int TextWidth(GtkWidget* label, const std::string& text) {
  PangoLayout* layout = gtk_widget_create_pango_layout(label, text.c_str());
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  g_object_unref(layout);
  return width;
}

}  // namespace

GtkWidget* QXFinishPanel::Widget() {
  if (root_ != nullptr) return root_;
  root_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_set_border_width(GTK_CONTAINER(root_), 12);
  // rows_ takes the spare height and is centred in it; bottom_ is packed at the end without
  // expanding, so the button stays at the lower edge however many rows there are.
  rows_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_valign(rows_, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(root_), rows_, TRUE, TRUE, 0);
  bottom_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_halign(bottom_, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(root_), bottom_, FALSE, FALSE, 0);
  return root_;
}

// Appends to rows_ and bottom_ without emptying them, so it may run once per page.
void QXFinishPanel::LayOutSuccess() {
  const MessageTable& messages = context_.data->messages;
  GdkPixbuf* preferences = frame().Icon("preferences");
  gtk_box_pack_start(GTK_BOX(rows_),
                     NewIconLabel(preferences, "Done", messages.Get("FinishPanel.success")), FALSE,
                     FALSE, 0);
  GtkWidget* info =
      NewIconLabel(preferences, "Uninstaller", messages.Get("FinishPanel.uninst.info"));
  gtk_widget_set_margin_top(info, 20);
  gtk_box_pack_start(GTK_BOX(rows_), info, FALSE, FALSE, 0);

  const std::string uninstaller = page_.UninstallerDirectory();
  GtkWidget* path = gtk_label_new(uninstaller.c_str());
  gtk_label_set_xalign(GTK_LABEL(path), 0);
  // Measured before attributes are set, so the scale refers to the normal font. A scale of 1 or
  // more leaves the label as it is: the path is shrunk but not enlarged.
  const double scale = FinishPage::FittedFontScale(TextWidth(path, uninstaller), frame().width());
  if (scale < 1.0) {
    PangoAttrList* attrs = pango_attr_list_new();
    // The list takes over the attribute, and the label takes its own reference to the list, so
    // just the local reference is dropped here.
    pango_attr_list_insert(attrs, pango_attr_scale_new(scale));
    gtk_label_set_attributes(GTK_LABEL(path), attrs);
    pango_attr_list_unref(attrs);
  }
  gtk_widget_set_margin_top(path, 5);
  gtk_box_pack_start(GTK_BOX(rows_), path, FALSE, FALSE, 0);

  answer_button_ = gtk_button_new_with_label(messages.Get("FinishPanel.auto").c_str());
  if (GdkPixbuf* icon = frame().Icon("edit")) {
    gtk_button_set_image(GTK_BUTTON(answer_button_), gtk_image_new_from_pixbuf(icon));
    // GTK otherwise hides the image when the desktop's setting for button images is off.
    gtk_button_set_always_show_image(GTK_BUTTON(answer_button_), TRUE);
  }
  gtk_widget_set_tooltip_text(answer_button_, messages.Get("FinishPanel.auto.tip").c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(answer_button_), "suggested-action");
  // The swapped connection passes the page as the first argument, where the handler would
  // otherwise get the button.
  g_signal_connect_swapped(answer_button_, "clicked",
                           G_CALLBACK(+[](QXFinishPanel* self) { self->SaveAnswerFile(); }), this);
  gtk_box_pack_start(GTK_BOX(bottom_), answer_button_, FALSE, FALSE, 0);
}

void QXFinishPanel::LayOutFailure() {
  gtk_box_pack_start(
      GTK_BOX(rows_),
      NewIconLabel(frame().Icon("stop"), "Failed", context_.data->messages.Get("FinishPanel.fail")),
      FALSE, FALSE, 0);
}

void QXFinishPanel::Activate() {
  frame().LockNext();
  frame().LockPrevious();
  frame().SetQuitButton(context_.data->messages.Get("FinishPanel.done"), "done");
  // The page is shown once per run; its rows depend on the result.
  if (page_.succeeded()) {
    LayOutSuccess();
  } else {
    LayOutFailure();
  }
  // GTK 3 widgets start hidden, so the rows just packed would stay invisible without this, even on
  // a page already shown.
  gtk_widget_show_all(root_);
  frame().BlockInput();
  // Below the priority of drawing: its questions come over the finished
  // page, not over an empty one.
  closing_source_ = g_idle_add_full(
      G_PRIORITY_LOW,
      +[](gpointer self) -> gboolean {
        static_cast<QXFinishPanel*>(self)->CloseInstallation();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

// An idle call still pending would reach a destroyed page. An id of 0 means none was scheduled or
// it has already begun.
QXFinishPanel::~QXFinishPanel() {
  if (closing_source_ != 0) g_source_remove(closing_source_);
}

// Forgets the id first, because the source ends with this call and must not be removed a second
// time. Input comes back once FinishPage has returned, after any dialogs it opened.
void QXFinishPanel::CloseInstallation() {
  closing_source_ = 0;
  page_.CloseInstallation(frame().prompt(), [this] {
    return ChooseFile(context_.data->messages.Get("log.informUserTitle"),
                      page_.AnswerFileDirectory(), kReportFileName, /*xml_only=*/false);
  });
  frame().ReleaseInput();
}

std::optional<std::string> QXFinishPanel::ChooseFile(const std::string& title,
                                                     const std::string& dir,
                                                     const std::string& name, bool xml_only) {
  GtkWidget* chooser = gtk_file_chooser_dialog_new(
      title.c_str(), frame().window(), GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel", GTK_RESPONSE_CANCEL,
      "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
  GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
  // GTK asks before an existing file is taken, so an accepted path may name a file the user agreed
  // to replace.
  gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
  gtk_file_chooser_set_current_folder(files, ExistingDirectoryOf(dir).c_str());
  gtk_file_chooser_set_current_name(files, name.c_str());
  if (xml_only) {
    GtkFileFilter* xml = gtk_file_filter_new();
    // A file is listed when its name or its type matches. The filter does not restrict what is
    // typed, so the returned path may lack the .xml ending.
    gtk_file_filter_set_name(xml, "XML files");
    gtk_file_filter_add_pattern(xml, "*.xml");
    gtk_file_filter_add_mime_type(xml, "application/xml");
    gtk_file_chooser_add_filter(files, xml);  // the chooser owns the filter
  }
  std::optional<std::string> chosen;
  if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    // The name is null when the choice has no local path, which then counts as a cancel. The
    // string belongs to the caller, hence the copy and the g_free().
    if (gchar* path = gtk_file_chooser_get_filename(files)) {
      chosen = path;
      g_free(path);
    }
  }
  gtk_widget_destroy(chooser);
  return chosen;
}

// Needs the button made by LayOutSuccess(). A cancelled dialog or a failed save leaves it enabled
// for another try; a successful save disables it.
void QXFinishPanel::SaveAnswerFile() {
  const MessageTable& messages = context_.data->messages;
  std::optional<std::string> path = ChooseFile(messages.Get("FinishPanel.auto"),
                                               page_.AnswerFileDirectory(), kDefaultAnswerFileName,
                                               /*xml_only=*/true);
  if (!path) return;
  std::string err;
  if (!page_.SaveAnswerFile(*path, &err)) {
    frame().prompt().Message(Prompt::Type::kError, messages.Get("installer.error"), err);
    return;
  }
  gtk_widget_set_sensitive(answer_button_, FALSE);
}

}  // namespace tarvenix
