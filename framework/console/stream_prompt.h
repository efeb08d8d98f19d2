#ifndef FRAMEWORK_CONSOLE_STREAM_PROMPT_H_
#define FRAMEWORK_CONSOLE_STREAM_PROMPT_H_

#include <unistd.h>

#include "framework/console/prompt.h"

namespace tarvenix {

// Questions and notices of an unattended run: no one is there to answer. A
// notice is written to the stream (standard error by default) as its message
// on a line; a question is written the same way followed by the answer it
// gets, which is always the question's default.
class StreamPrompt : public Prompt {
 public:
  // `fd` is not owned.
  explicit StreamPrompt(int fd = STDERR_FILENO) : fd_(fd) {}

  Answer Confirm(Type type, const std::string& title, const std::string& message, Options options,
                 Answer default_answer) override;
  void Message(Type type, const std::string& title, const std::string& message) override;

 private:
  int fd_;
};

// "yes", "no", "cancel", "ok".
const char* AnswerName(Prompt::Answer answer);

}  // namespace tarvenix

#endif  // FRAMEWORK_CONSOLE_STREAM_PROMPT_H_
