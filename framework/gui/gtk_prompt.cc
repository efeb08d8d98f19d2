/*
 * Shows questions and messages as modal GTK dialogs and returns the user's answer. Confirm and
 * Message hand their work to the UI thread and wait; there Ask builds the box, runs it until a
 * response arrives and maps the response id back to an answer. Symbols and button texts set
 * beforehand are looked up whenever a box is built. The list of open boxes lets CloseOpen end them
 * from outside Ask.
 */
#include "framework/gui/gtk_prompt.h"

#include <algorithm>

#include "framework/gui/ui_thread.h"

namespace tarvenix {
namespace {

// Response ids of the answers (the toolkit's own are negative).
int ResponseOf(Prompt::Answer answer) { return static_cast<int>(answer) + 1; }

const char* ThemeIconOf(Prompt::Type type) {
  switch (type) {
    case Prompt::Type::kInformation:
      return "dialog-information";
    case Prompt::Type::kWarning:
      return "dialog-warning";
    case Prompt::Type::kError:
      return "dialog-error";
    case Prompt::Type::kQuestion:
      return "dialog-question";
  }
  // Reached by a value outside the enumerators; the switch has no default label, so a compiler can
  // warn when a new type is left out.
  return "dialog-information";
}

// What a screen reader says for the symbol.
const char* SymbolName(Prompt::Type type) {
  switch (type) {
    case Prompt::Type::kInformation:
      return "Information";
    case Prompt::Type::kWarning:
      return "Warning";
    case Prompt::Type::kError:
      return "Error";
    case Prompt::Type::kQuestion:
      return "Question";
  }
  return "Information";
}

std::vector<Prompt::Answer> ButtonsOf(Prompt::Options options) {
  switch (options) {
    case Prompt::Options::kYesNo:
      return {Prompt::Answer::kYes, Prompt::Answer::kNo};
    case Prompt::Options::kYesNoCancel:
      return {Prompt::Answer::kYes, Prompt::Answer::kNo, Prompt::Answer::kCancel};
    case Prompt::Options::kOkCancel:
      return {Prompt::Answer::kOk, Prompt::Answer::kCancel};
  }
  // Options not listed above get a single OK button.
  return {Prompt::Answer::kOk};
}

}  // namespace

Prompt::Answer GtkPrompt::Confirm(Type type, const std::string& title, const std::string& message,
                                  Options options, Answer default_answer) {
  std::vector<Answer> buttons = ButtonsOf(options);
  // An answer the box does not offer cannot be preselected: its first one is.
  if (std::find(buttons.begin(), buttons.end(), default_answer) == buttons.end()) {
    // With kYesNo and a default of kOk, for example, the default becomes kYes. Ask also returns it
    // when the box is closed without a button.
    default_answer = buttons.front();
  }
  Answer answer = default_answer;
  // The lambda captures locals by reference, which holds because this call waits until it has run.
  RunOnUiThreadAndWait([&] { answer = Ask(type, title, message, buttons, default_answer); });
  return answer;
}

void GtkPrompt::Message(Type type, const std::string& title, const std::string& message) {
  RunOnUiThreadAndWait([&] { Ask(type, title, message, {Answer::kOk}, Answer::kOk); });
}

// Takes a reference of its own, so the caller keeps and releases its one. A symbol set earlier for
// the type is released; a null image brings back the theme's icon.
void GtkPrompt::SetSymbol(Type type, GdkPixbuf* image) { symbols_[type] = ShareRef(image); }

// An id missing from the table leaves the text as it was, and ButtonText falls back to English
// where none was set.
void GtkPrompt::SetButtonTexts(const MessageTable& messages) {
  const std::pair<Answer, const char*> ids[] = {{Answer::kYes, "installer.yes"},
                                                {Answer::kNo, "installer.no"},
                                                {Answer::kOk, "installer.ok"},
                                                {Answer::kCancel, "installer.cancel"}};
  for (const auto& [answer, id] : ids) {
    if (const std::string* text = messages.Find(id)) button_texts_[answer] = *text;
  }
}

void GtkPrompt::CloseOpen() {
  // A box that ends removes itself from open_; work on a copy.
  const std::vector<GtkDialog*> open = open_;
  // This response matches no button, since button ids are positive, so each Ask returns its
  // default answer.
  for (GtkDialog* dialog : open) gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT);
}

std::string GtkPrompt::ButtonText(Answer answer) const {
  auto own = button_texts_.find(answer);
  // The underline makes the first letter the button's access key.
  if (own != button_texts_.end() && !own->second.empty()) return "_" + own->second;
  switch (answer) {
    case Answer::kYes:
      return "_Yes";
    case Answer::kNo:
      return "_No";
    case Answer::kCancel:
      return "_Cancel";
    case Answer::kOk:
      return "_OK";
  }
  return "_OK";
}

// Must run on the UI thread. `default_answer` has to be one of `buttons`, or no button gets the
// focus.
Prompt::Answer GtkPrompt::Ask(Type type, const std::string& title, const std::string& message,
                              const std::vector<Answer>& buttons, Answer default_answer) {
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(dialog), 6);
  if (parent_ != nullptr) {
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent_);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  }

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(row), 12);
  auto own = symbols_.find(type);
  // The entry may exist and still hold null, so both are tested.
  GtkWidget* symbol = own != symbols_.end() && own->second
                          ? gtk_image_new_from_pixbuf(own->second.get())
                          : gtk_image_new_from_icon_name(ThemeIconOf(type), GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(symbol, GTK_ALIGN_START);
  // An image carries no text of its own that a screen reader could speak.
  atk_object_set_name(gtk_widget_get_accessible(symbol), SymbolName(type));
  gtk_box_pack_start(GTK_BOX(row), symbol, FALSE, FALSE, 0);
  // A plain label shows '<' and '&' as they are, with no markup read into the message.
  GtkWidget* text = gtk_label_new(message.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
  // Together with wrapping, this breaks a long message into lines instead of stretching the box.
  gtk_label_set_max_width_chars(GTK_LABEL(text), 60);
  gtk_label_set_xalign(GTK_LABEL(text), 0);
  gtk_box_pack_start(GTK_BOX(row), text, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row);

  GtkWidget* preselected = nullptr;
  for (Answer answer : buttons) {
    GtkWidget* button =
        gtk_dialog_add_button(GTK_DIALOG(dialog), ButtonText(answer).c_str(), ResponseOf(answer));
    if (answer == default_answer) preselected = button;
  }
  // Makes Enter choose the default answer.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), ResponseOf(default_answer));
  gtk_widget_show_all(row);
  if (preselected != nullptr) gtk_widget_grab_focus(preselected);

  // Listed before the run, because gtk_dialog_run spins a main loop of its own, in which CloseOpen
  // may be called.
  open_.push_back(GTK_DIALOG(dialog));
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  // Taken off the list before the dialog is destroyed, so that open_ never holds a dead pointer.
  open_.erase(std::find(open_.begin(), open_.end(), GTK_DIALOG(dialog)));
  gtk_widget_destroy(dialog);
  for (Answer answer : buttons) {
    if (response == ResponseOf(answer)) return answer;
  }
  // Reached when the box ended without a button: through Escape, the window's close control or
  // CloseOpen.
  return default_answer;
}

}  // namespace tarvenix
