/*
 * Answers each question with its default by turning it into a notice for another prompt; plain
 * notices are passed on unchanged.
 */
#include "framework/console/default_answer_prompt.h"

#include "framework/console/stream_prompt.h"

namespace tarvenix {

Prompt::Answer DefaultAnswerPrompt::Confirm(Type type, const std::string& title,
                                            const std::string& message, Options /*options*/,
                                            Answer default_answer) {
  // Sent as a notice because shown_.Confirm could wait for an answer.
  shown_.Message(type, title,
                 message + "\n[answered: " + std::string(AnswerName(default_answer)) + "]");
  return default_answer;
}

void DefaultAnswerPrompt::Message(Type type, const std::string& title, const std::string& message) {
  shown_.Message(type, title, message);
}

}  // namespace tarvenix
