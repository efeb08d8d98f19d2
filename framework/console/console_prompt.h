#ifndef FRAMEWORK_CONSOLE_CONSOLE_PROMPT_H_
#define FRAMEWORK_CONSOLE_CONSOLE_PROMPT_H_

#include "archive/message_table.h"
#include "framework/console/console.h"
#include "framework/console/prompt.h"

namespace tarvenix {

// Questions and notices on the text console. A notice is its message on a
// line of its own. A question prints its message, then asks with
// "ConsoleInstaller.yesNo" ("Enter Y for Yes, N for No:"), or the matching
// text for the other option sets, until it gets an answer it knows: "y",
// "yes", "n", "no", "c", "cancel", "o", "ok" in any case and as far as the
// option set offers them. An empty answer or the end of input gives the
// default answer.
class ConsolePrompt : public Prompt {
 public:
  // `console` and `messages` must outlive the prompt.
  ConsolePrompt(Console& console, const MessageTable& messages)
      : console_(console), messages_(messages) {}

  Answer Confirm(Type type, const std::string& title, const std::string& message, Options options,
                 Answer default_answer) override;
  void Message(Type type, const std::string& title, const std::string& message) override;

 private:
  Console& console_;
  const MessageTable& messages_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_CONSOLE_CONSOLE_PROMPT_H_
