#ifndef FRAMEWORK_CONSOLE_PROMPT_H_
#define FRAMEWORK_CONSOLE_PROMPT_H_

#include <string>

namespace tarvenix {

// Questions and notices from the framework, the unpacker and the maker's code.
// A console, a dialog or an unattended run (error stream, fixed answers) each
// implement it, so the code that asks never knows which form it runs in.
class Prompt {
 public:
  enum class Type { kInformation, kWarning, kError, kQuestion };
  enum class Options { kYesNo, kYesNoCancel, kOkCancel };
  enum class Answer { kYes, kNo, kCancel, kOk };

  virtual ~Prompt() = default;

  // Asks and waits for the answer. `default_answer` is what Enter, closing the
  // dialog or an ended input chooses.
  virtual Answer Confirm(Type type, const std::string& title, const std::string& message,
                         Options options, Answer default_answer) = 0;
  // Shows a notice and waits until it is acknowledged.
  virtual void Message(Type type, const std::string& title, const std::string& message) = 0;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_CONSOLE_PROMPT_H_
