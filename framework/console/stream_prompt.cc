/*
 * Writes notices and questions to a file descriptor and reads nothing; a question gets its
 * default, whose name is written after it.
 */
#include "framework/console/stream_prompt.h"

#include "common/file_util.h"

namespace tarvenix {

const char* AnswerName(Prompt::Answer answer) {
  switch (answer) {
    case Prompt::Answer::kYes:
      return "yes";
    case Prompt::Answer::kNo:
      return "no";
    case Prompt::Answer::kCancel:
      return "cancel";
    case Prompt::Answer::kOk:
      return "ok";
  }
  // Reached only by a value outside the four enumerators.
  return "?";
}

Prompt::Answer StreamPrompt::Confirm(Type /*type*/, const std::string& /*title*/,
                                     const std::string& message, Options /*options*/,
                                     Answer default_answer) {
  std::string text = message + "\n[answered: " + AnswerName(default_answer) + "]\n";
  (void)WriteAll(fd_, text.data(), text.size());
  // The result of the write is dropped, so the default is returned even if nothing could be
  // written.
  return default_answer;
}

void StreamPrompt::Message(Type /*type*/, const std::string& /*title*/,
                           const std::string& message) {
  std::string text = message + "\n";
  (void)WriteAll(fd_, text.data(), text.size());
}

}  // namespace tarvenix
