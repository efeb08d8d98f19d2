/*
 * Lets the user type or browse for the installation directory and leaves the decisions to page_.
 * The entry field holds the path while the page is open: Activate fills it from page_, Browse may
 * overwrite it, and IsValidated and SaveData read it back. Widget has to run first, because those
 * methods use the field it creates.
 */
#include "panels/gui/qx_target_panel.h"

#include "panels/gui/page_widgets.h"
#include "panels/target_path_checks.h"

namespace tarvenix {
namespace {

// The field asks for fifty columns and gives way to the Browse button where
// the page area is narrower.
constexpr int kFieldColumns = 50;
constexpr int kFieldMinimumColumns = 16;

}  // namespace

QXTargetPanel::QXTargetPanel(InstallerContext& context, const PanelRecord& /*panel*/,
                             const InstallCheckerState* state, const ProductProfile& profile)
    : context_(context),
      page_(context, state, {}, {}, InstallationRights::DefaultOpenFilesTools(), profile) {}

GtkWidget* QXTargetPanel::Widget() {
  // Later calls return the box already built, so field_ keeps pointing at the one entry.
  if (root_ != nullptr) return root_;
  const MessageTable& messages = context_.data->messages;
  root_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(root_), 12);
  // The display preferences anchor page contents at the top left.
  gtk_widget_set_valign(root_, GTK_ALIGN_START);

  const std::string info = messages.Get("TargetPanel.info");
  GtkWidget* label = gtk_label_new(info.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_box_pack_start(GTK_BOX(root_), label, FALSE, FALSE, 0);

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  field_ = gtk_entry_new();
  // The first call sets the width the entry asks for at least, the second its natural width. The
  // entry can therefore shrink from 50 towards 16 columns.
  gtk_entry_set_width_chars(GTK_ENTRY(field_), kFieldMinimumColumns);
  gtk_entry_set_max_width_chars(GTK_ENTRY(field_), kFieldColumns);
  gtk_widget_set_hexpand(field_, TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), field_);
  SetAccessibleName(field_, info);
  gtk_box_pack_start(GTK_BOX(row), field_, TRUE, TRUE, 0);

  GtkWidget* browse = gtk_button_new_with_label(messages.Get("TargetPanel.browse").c_str());
  // Without an icon the button keeps its label alone.
  if (GdkPixbuf* icon = frame().Icon("open")) {
    gtk_button_set_image(GTK_BUTTON(browse), gtk_image_new_from_pixbuf(icon));
    // GTK may otherwise leave out the image of a button that also has a label, depending on the
    // desktop's settings.
    gtk_button_set_always_show_image(GTK_BUTTON(browse), TRUE);
  }
  g_signal_connect_swapped(browse, "clicked",
                           G_CALLBACK(+[](QXTargetPanel* self) { self->Browse(); }), this);
  gtk_box_pack_start(GTK_BOX(row), browse, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(root_), row, FALSE, FALSE, 0);
  return root_;
}

std::string QXTargetPanel::FieldText() const { return gtk_entry_get_text(GTK_ENTRY(field_)); }

void QXTargetPanel::Activate() {
  gtk_entry_set_text(GTK_ENTRY(field_), page_.FieldPath().c_str());
  gtk_widget_grab_focus(field_);
  // Focusing an entry normally selects its whole text. Moving the caret to the end (-1) afterwards
  // drops that selection, so the first key typed does not replace the path.
  gtk_editable_set_position(GTK_EDITABLE(field_), -1);
}

void QXTargetPanel::Browse() {
  GtkWidget* chooser = gtk_file_chooser_dialog_new(
      context_.data->messages.Get("TargetPanel.browse").c_str(), frame().window(),
      GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel", GTK_RESPONSE_CANCEL, "_Select",
      GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
  // The chooser opens at a directory derived from the typed path, after normalizing it.
  const std::string start =
      ExistingDirectoryOf(TargetPathChecks(*context_.data).Normalize(FieldText()));
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), start.c_str());
  if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    // GTK gives null when the choice has no local file name; otherwise the string belongs to the
    // caller, hence g_free.
    if (gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
      // The choice only lands in the field; it is checked like typed text in IsValidated.
      gtk_entry_set_text(GTK_ENTRY(field_), chosen);
      g_free(chosen);
    }
  }
  // gtk_dialog_run leaves the dialog alive, so it is destroyed after either answer.
  gtk_widget_destroy(chooser);
}

bool QXTargetPanel::IsValidated() {
  // The callback lets page_ put a path into the field during validation.
  const bool accepted = page_.Validate(FieldText(), frame().prompt(), [this](const std::string& p) {
    gtk_entry_set_text(GTK_ENTRY(field_), p.c_str());
  });
  if (!accepted && context_.exit->status()) {
    // The user lacks the rights to replace the installation found there:
    // the installer ends at once, without asking whether to quit.
    context_.data->can_close = true;
    frame().Exit();
  }
  return accepted;
}

void QXTargetPanel::SaveData() { page_.Save(FieldText()); }

void QXTargetPanel::CreateInstallationRecord(InstallData& data, pugi::xml_node& panel_root) {
  WriteInstallPathRecord(data, panel_root);
}

}  // namespace tarvenix
