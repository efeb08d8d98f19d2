#ifndef FRAMEWORK_CONSOLE_DEFAULT_ANSWER_PROMPT_H_
#define FRAMEWORK_CONSOLE_DEFAULT_ANSWER_PROMPT_H_

#include "framework/console/prompt.h"

namespace tarvenix {

// The prompt of a run that takes its answers from a file: nobody is there to
// answer, and an open standard input must not make it wait. Notices go to
// `shown` as they are; a question is shown there with the answer it gets,
// which is always its default.
class DefaultAnswerPrompt : public Prompt {
 public:
  // `shown` is not owned and outlives this prompt.
  explicit DefaultAnswerPrompt(Prompt& shown) : shown_(shown) {}

  Answer Confirm(Type type, const std::string& title, const std::string& message, Options options,
                 Answer default_answer) override;
  void Message(Type type, const std::string& title, const std::string& message) override;

 private:
  Prompt& shown_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_CONSOLE_DEFAULT_ANSWER_PROMPT_H_
