/*
 * Puts a ShortcutPageModel on screen and feeds the user's changes back into it. A widget's signal
 * handler passes the new value to the model, and where that may alter other parts of the page,
 * Show then copies the model's state back into the widgets. The showing_ flag is up during that
 * copy, so signals raised by the code itself do not reach the model. Widget must run before
 * Activate, since Show works on the widgets BuildChoices creates. Without a model the page stays
 * blank, and skipped_ lets it validate and leave no record.
 */
#include "panels/gui/qx_shortcut_panel.h"

#include <iostream>

#include "panels/qx_shortcut_console_panel.h"
#include "panels/shortcut_rights_probe.h"

namespace tarvenix {
namespace {

constexpr int kGroupColumns = 40;

GtkWidget* LeadingCheck(const std::string& text) {
  GtkWidget* check = gtk_check_button_new_with_label(text.c_str());
  gtk_widget_set_halign(check, GTK_ALIGN_START);
  return check;
}

// Swaps the first "StartMenu" inside the translated sentence for that word's own translation. A
// sentence without the word is returned unchanged.
std::string StartMenuText(const MessageTable& messages) {
  std::string text = messages.Get("ShortcutPanel.regular.create");
  const std::string word = "StartMenu";
  if (size_t at = text.find(word); at != std::string::npos) {
    text.replace(at, word.size(), messages.Get("ShortcutPanel.regular.StartMenu:Start-Menu"));
  }
  return text;
}

}  // namespace

QXShortcutPanel::QXShortcutPanel(InstallerContext& context, WindowsShortcutService* service)
    : context_(context) {
  // The probe runs on each platform, before it is known whether the page will have a model.
  all_users_writable_ =
      ProbeAllUsersShortcuts(context.data->properties, *context.logger, WritingFileSystem(context));
  if (context.data->properties.IsWindows() && service != nullptr) {
    // model_ is built on *shortcuts_. As shortcuts_ is declared first, members being destroyed in
    // reverse order means model_ goes before the object it was given.
    shortcuts_ = std::make_unique<WindowsShortcuts>(*context.data, *service, *context.logger);
    model_ = std::make_unique<ShortcutPageModel>(*shortcuts_);
  }
}

GtkWidget* QXShortcutPanel::Widget() {
  // A second call returns the same box, so the widgets and their signal connections are made once.
  if (root_ != nullptr) return root_;
  root_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  if (model_ != nullptr) BuildChoices();
  return root_;
}

void QXShortcutPanel::BuildChoices() {
  const MessageTable& messages = context_.data->messages;
  gtk_container_set_border_width(GTK_CONTAINER(root_), 12);
  gtk_widget_set_valign(root_, GTK_ALIGN_START);

  menu_ = LeadingCheck(StartMenuText(messages));
  desktop_ = LeadingCheck(messages.Get("ShortcutPanel.regular.desktop"));
  startup_ = LeadingCheck(messages.Get("ShortcutPanel.regular.startup"));
  list_label_ = gtk_label_new(messages.Get("ShortcutPanel.regular.list").c_str());
  gtk_label_set_xalign(GTK_LABEL(list_label_), 0);
  list_ = gtk_list_box_new();
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(list_), GTK_SELECTION_SINGLE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(list_label_), list_);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scrolled), 120);
  gtk_container_add(GTK_CONTAINER(scrolled), list_);

  user_box_ = gtk_frame_new(messages.Get("ShortcutPanel.regular.userIntro").c_str());
  GtkWidget* users = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  current_user_ = gtk_radio_button_new_with_label(
      nullptr, messages.Get("ShortcutPanel.regular.currentUser").c_str());
  // Joining current_user_'s group makes the two buttons exclusive: turning one on turns the other
  // off.
  all_users_ = gtk_radio_button_new_with_label_from_widget(
      GTK_RADIO_BUTTON(current_user_), messages.Get("ShortcutPanel.regular.allUsers").c_str());
  gtk_box_pack_start(GTK_BOX(users), current_user_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(users), all_users_, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(user_box_), users);

  GtkWidget* group_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  group_ = gtk_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(group_), kGroupColumns);
  default_ = gtk_button_new_with_label(messages.Get("ShortcutPanel.regular.default").c_str());
  gtk_box_pack_start(GTK_BOX(group_row), group_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(group_row), default_, FALSE, FALSE, 0);

  for (GtkWidget* widget : {menu_, desktop_, startup_, list_label_, scrolled, user_box_}) {
    gtk_box_pack_start(GTK_BOX(root_), widget, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(root_), group_row, FALSE, FALSE, 0);

  using Self = QXShortcutPanel;
  // The swapped connection passes `this` as the first argument, and the plus sign turns the
  // captureless lambda into the plain function pointer G_CALLBACK needs. Show follows because the
  // model's view may change with this choice.
  g_signal_connect_swapped(
      menu_, "toggled", G_CALLBACK(+[](Self* self) {
        if (self->showing_) return;
        self->model_->SetCreateMenu(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(self->menu_)));
        self->Show();
      }),
      this);
  // This handler and the start-up one only store the value; they do not redraw the page.
  g_signal_connect_swapped(desktop_, "toggled", G_CALLBACK(+[](Self* self) {
                             if (self->showing_) return;
                             self->model_->SetCreateDesktop(
                                 gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(self->desktop_)));
                           }),
                           this);
  g_signal_connect_swapped(startup_, "toggled", G_CALLBACK(+[](Self* self) {
                             if (self->showing_) return;
                             self->model_->SetCreateStartup(
                                 gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(self->startup_)));
                           }),
                           this);
  // Listening to all_users_ alone is enough: a change to either radio button toggles both, so this
  // handler sees the switch in both directions.
  g_signal_connect_swapped(
      all_users_, "toggled", G_CALLBACK(+[](Self* self) {
        if (self->showing_) return;
        self->model_->ChooseUser(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(self->all_users_))
                                     ? ShortcutUserType::kAllUsers
                                     : ShortcutUserType::kCurrentUser);
        self->Show();
      }),
      this);
  // No showing_ check is needed here, because Show never clicks the button.
  g_signal_connect_swapped(default_, "clicked", G_CALLBACK(+[](Self* self) {
                             self->model_->PressDefault();
                             self->Show();
                           }),
                           this);
  g_signal_connect(list_, "row-selected",
                   G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* row, Self* self) {
                     // GTK reports a cleared selection with a null row, which has no index to hand
                     // on.
                     if (self->showing_ || row == nullptr) return;
                     // Rows are appended in the order of view.groups, so the row index is also the
                     // index of the group.
                     self->model_->SelectGroup(gtk_list_box_row_get_index(row));
                     self->Show();
                   }),
                   this);
  // Show is not called from here: it would set the entry's text again while the user is typing in
  // it.
  g_signal_connect_swapped(
      group_, "changed", G_CALLBACK(+[](Self* self) {
        if (self->showing_) return;
        self->model_->SetGroupText(gtk_entry_get_text(GTK_ENTRY(self->group_)));
      }),
      this);
}

void QXShortcutPanel::Show() {
  // Setting a toggle, selecting a row or changing the entry's text below emits the same signals as
  // a user's action. Without the flag the handlers would write half-updated widget state into the
  // model and call Show again from inside itself.
  showing_ = true;
  const ShortcutPageModel::View& view = model_->view();
  const ShortcutChoices& choices = model_->choices();
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(menu_), choices.create_menu);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(desktop_), choices.create_desktop);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(startup_), choices.create_startup);
  gtk_widget_set_visible(desktop_, view.desktop_shown);
  gtk_widget_set_visible(startup_, view.startup_shown);
  gtk_widget_set_visible(user_box_, view.user_box_shown);
  for (GtkWidget* widget : {list_label_, group_, default_}) {
    gtk_widget_set_visible(widget, view.group_shown);
  }
  // The chosen button is turned on rather than the other turned off, since a radio group changes
  // over by activating a member.
  gtk_toggle_button_set_active(
      GTK_TOGGLE_BUTTON(choices.user_type == ShortcutUserType::kAllUsers ? all_users_
                                                                         : current_user_),
      TRUE);
  gtk_widget_set_sensitive(list_, view.list_enabled);
  gtk_widget_set_sensitive(group_, view.group_enabled);
  gtk_widget_set_sensitive(current_user_, view.current_user_enabled);
  gtk_widget_set_sensitive(all_users_, view.all_users_enabled);
  gtk_widget_set_sensitive(default_, view.default_enabled);

  // The returned list is a separate copy of the child pointers, so destroying rows does not
  // disturb the walk. g_list_free then releases only the list itself.
  GList* rows = gtk_container_get_children(GTK_CONTAINER(list_));
  for (GList* row = rows; row != nullptr; row = row->next)
    gtk_widget_destroy(GTK_WIDGET(row->data));
  g_list_free(rows);
  for (const std::string& group : view.groups) {
    GtkWidget* label = gtk_label_new(group.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    // Position -1 appends, and the list box wraps each label in a row of its own.
    gtk_list_box_insert(GTK_LIST_BOX(list_), label, -1);
  }
  // New GTK widgets start hidden, so rows made after the page was first shown need showing
  // explicitly.
  gtk_widget_show_all(list_);
  // A negative index means that no group is selected.
  if (view.selected >= 0) {
    gtk_list_box_select_row(GTK_LIST_BOX(list_),
                            gtk_list_box_get_row_at_index(GTK_LIST_BOX(list_), view.selected));
  } else {
    gtk_list_box_unselect_all(GTK_LIST_BOX(list_));
  }
  gtk_entry_set_text(GTK_ENTRY(group_), choices.program_group.c_str());
  showing_ = false;
}

void QXShortcutPanel::Activate() {
  // Set before the checks, so both early returns leave the page marked as skipped; only a
  // successful activation clears it.
  skipped_ = true;
  if (model_ == nullptr) {
    SkipShortcuts(*context_.data, *context_.logger);
    frame().SkipPage();
    return;
  }
  std::string err;
  // A model that fails to activate also passes the page over, but the reason goes to standard
  // error and SkipShortcuts is not called.
  if (!model_->Activate(&err)) {
    std::cerr << err << '\n';
    frame().SkipPage();
    return;
  }
  skipped_ = false;
  Show();
}

bool QXShortcutPanel::IsValidated() {
  // This check also protects the call below, because skipped_ stays true whenever model_ is null.
  if (skipped_) return true;
  return model_->Next(context_.data->messages, frame().prompt(), *context_.logger);
}

void QXShortcutPanel::CreateInstallationRecord(InstallData& data, pugi::xml_node& panel_root) {
  // skipped_ starts out true, so a page that was never activated writes nothing either.
  if (!data.properties.IsWindows() || model_ == nullptr || skipped_) return;
  WriteShortcutRecord(model_->choices(), panel_root);
}

}  // namespace tarvenix
