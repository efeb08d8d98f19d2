/*
 * The acceptance is kept in licence_: OnToggled() copies the box's state into it and sets Next to
 * match, and IsValidated() reads it back. Activate() builds the widgets if needed and returns
 * licence_, box and Next to the unaccepted state. The signal handlers are static and reach the
 * page through their data pointer.
 */
#include "panels/gui/qx_license_panel.h"

#include <string>

#include "framework/files/java_preferences.h"
#include "framework/install/panel_headline.h"

namespace tarvenix {
namespace {

// How tall the agreement's view asks to be; it grows into the page's room.
constexpr int kTextRequestHeight = 120;

}  // namespace

QXLicensePanel::QXLicensePanel(InstallerContext& context, const PanelRecord& panel)
    : context_(context), panel_(panel), licence_(context.data->resources) {}

GtkWidget* QXLicensePanel::Widget() {
  if (root_ != nullptr) return root_;
  const InstallData& data = *context_.data;

  GtkWidget* info_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  // Without the icon the row holds just the text.
  if (GdkPixbuf* icon = frame().Icon("history")) {
    GtkWidget* image = gtk_image_new_from_pixbuf(icon);
    atk_object_set_name(gtk_widget_get_accessible(image), "Licence history");
    gtk_box_pack_start(GTK_BOX(info_row), image, FALSE, FALSE, 0);
  }
  GtkWidget* info = gtk_label_new(data.messages.Get("LicencePanel.info").c_str());
  gtk_label_set_xalign(GTK_LABEL(info), 0.0f);
  gtk_box_pack_start(GTK_BOX(info_row), info, FALSE, FALSE, 0);

  text_ = std::make_unique<HeldWidget>(gtk_text_view_new(), this);
  GtkTextView* text = GTK_TEXT_VIEW(text_->get());
  gtk_text_view_set_editable(text, FALSE);
  gtk_text_view_set_wrap_mode(text, GTK_WRAP_WORD);
  gtk_text_view_set_left_margin(text, 4);
  gtk_text_view_set_right_margin(text, 4);
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(text);
  // The length is passed in bytes, so GTK does not look for a terminating zero.
  gtk_text_buffer_set_text(buffer, licence_.text().data(),
                           static_cast<int>(licence_.text().size()));
  GtkTextIter start;
  gtk_text_buffer_get_start_iter(buffer, &start);
  // Inserting the text leaves the cursor behind its end; from the start, moving by keyboard begins
  // at the top.
  gtk_text_buffer_place_cursor(buffer, &start);
  atk_object_set_name(gtk_widget_get_accessible(text_->get()), PanelHeadline(data, panel_).c_str());
  // Tells assistive technology that the info text labels the view.
  gtk_label_set_mnemonic_widget(GTK_LABEL(info), text_->get());
  text_->Connect("key-press-event", G_CALLBACK(OnKeyPress));

  GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
  // Lines wrap at the view's width, so there is just vertical scrolling.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
  // The agreement scrolls in whatever room the page has: asking for its whole
  // height would push the check box out of the frame.
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroll), kTextRequestHeight);
  gtk_container_add(GTK_CONTAINER(scroll), text_->get());

  box_ = std::make_unique<HeldWidget>(
      gtk_check_button_new_with_label(data.messages.Get("LicencePanel.agree").c_str()), this);
  box_->Connect("toggled", G_CALLBACK(OnToggled));

  root_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(root_), info_row, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(root_), scroll, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(root_), box_->get(), FALSE, FALSE, 0);
  gtk_widget_show_all(root_);
  return root_;
}

void QXLicensePanel::Activate() {
  Widget();
  licence_.Reset();
  // Emits "toggled" just when the box was ticked, and OnToggled() then runs inside this call. On a
  // first showing nothing is emitted, which is why licence_ and Next are also reset directly.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box_->get()), FALSE);
  frame().LockNext();
  gtk_widget_grab_focus(box_->get());
}

// False is returned whatever comes of Exit(), so a user who decides not to quit stays on this
// page.
bool QXLicensePanel::IsValidated() {
  if (licence_.accepted()) return true;
  frame().Exit();
  return false;
}

void QXLicensePanel::OnToggled(GtkToggleButton* box, gpointer self) {
  auto* page = static_cast<QXLicensePanel*>(self);
  const bool ticked = gtk_toggle_button_get_active(box);
  if (ticked) {
    page->frame().UnlockNext();
  } else {
    page->frame().LockNext();
  }
  // Built anew at each toggle from the current properties. Unticking is passed on as well as
  // ticking, so licence_ does not keep an acceptance that was withdrawn.
  JavaUserPreferences preferences = JavaUserPreferences::FromProperties(
      page->context_.data->properties, WritingFileSystem(page->context_));
  page->licence_.SetAccepted(ticked, preferences, *page->context_.logger);
}

// FALSE hands the key on to the view's own handling; TRUE ends it here.
gboolean QXLicensePanel::OnKeyPress(GtkWidget* /*widget*/, GdkEventKey* event, gpointer self) {
  if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter) return FALSE;
  // The mask drops Caps Lock and Num Lock, so Enter works with them on, while Ctrl+Enter or
  // Shift+Enter goes to the view.
  if ((event->state & gtk_accelerator_get_default_mod_mask()) != 0) return FALSE;
  static_cast<QXLicensePanel*>(self)->frame().ActivateDefaultButton();
  return TRUE;
}

}  // namespace tarvenix
