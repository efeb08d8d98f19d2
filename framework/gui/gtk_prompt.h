#ifndef FRAMEWORK_GUI_GTK_PROMPT_H_
#define FRAMEWORK_GUI_GTK_PROMPT_H_

#include <map>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "archive/message_table.h"
#include "framework/console/prompt.h"
#include "framework/gui/gobject_ptr.h"

namespace tarvenix {

// Questions and notices as modal message boxes: a title, the symbol of the
// kind of message, the text and the buttons, the default answer preselected
// (Enter takes it; closing the box or Escape gives it too). Before the frame
// exists a box is centred on the screen, afterwards over the frame.
//
// Confirm and Message may be called from any thread: the box is shown on the
// UI thread while the caller waits. Everything else is for the UI thread.
class GtkPrompt : public Prompt {
 public:
  Answer Confirm(Type type, const std::string& title, const std::string& message, Options options,
                 Answer default_answer) override;
  void Message(Type type, const std::string& title, const std::string& message) override;

  // The window boxes are placed over and keep modal; null: none (centred).
  void SetParent(GtkWindow* parent) { parent_ = parent; }
  // The symbol of a kind of message; null: the desktop theme's own.
  void SetSymbol(Type type, GdkPixbuf* image);
  // Button texts from the installer's tables ("installer.yes"...) instead of
  // the toolkit's.
  void SetButtonTexts(const MessageTable& messages);
  // Ends every box on show with its default answer: the run is stopping and
  // nobody may be left waiting for a click.
  void CloseOpen();

 private:
  Answer Ask(Type type, const std::string& title, const std::string& message,
             const std::vector<Answer>& buttons, Answer default_answer);
  std::string ButtonText(Answer answer) const;

  GtkWindow* parent_ = nullptr;
  std::map<Type, GObjectPtr<GdkPixbuf>> symbols_;
  std::map<Answer, std::string> button_texts_;
  std::vector<GtkDialog*> open_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_GUI_GTK_PROMPT_H_
