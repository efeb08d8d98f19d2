/*
 * Asks a question on the console and turns the typed text into one of the offered answers. Confirm
 * prints the message once, picks the ask text for the option set, then loops over reading,
 * normalizing and matching with Parse. The end of input and a blank line both leave the loop with
 * the caller's default, so a closed input cannot make it spin.
 */
#include "framework/console/console_prompt.h"

#include <optional>

#include "framework/console/console_questions.h"

namespace tarvenix {
namespace {

std::optional<Prompt::Answer> Parse(const std::string& answer, Prompt::Options options) {
  // Yes and no go together and OK is their opposite, so "y" under kOkCancel matches nothing and
  // the question is asked again.
  bool yes_no = options != Prompt::Options::kOkCancel;
  bool cancel = options != Prompt::Options::kYesNo;
  if (yes_no && (answer == "y" || answer == "yes")) return Prompt::Answer::kYes;
  if (yes_no && (answer == "n" || answer == "no")) return Prompt::Answer::kNo;
  if (cancel && (answer == "c" || answer == "cancel")) return Prompt::Answer::kCancel;
  if (!yes_no && (answer == "o" || answer == "ok")) return Prompt::Answer::kOk;
  return std::nullopt;
}

}  // namespace

Prompt::Answer ConsolePrompt::Confirm(Type /*type*/, const std::string& /*title*/,
                                      const std::string& message, Options options,
                                      Answer default_answer) {
  console_.Println(message);
  std::string ask;
  switch (options) {
    case Options::kYesNo:
      ask = messages_.Get("ConsoleInstaller.yesNo");
      break;
    case Options::kYesNoCancel:
      ask = "Enter Y for Yes, N for No, C to Cancel:";
      break;
    case Options::kOkCancel:
      ask = "Enter O for OK, C to Cancel:";
      break;
  }
  for (;;) {
    std::optional<std::string> line = console_.ReadLine(ask + " ");
    if (!line) return default_answer;
    std::string answer = NormalizedAnswer(*line);
    if (answer.empty()) return default_answer;
    if (std::optional<Answer> known = Parse(answer, options)) return *known;
  }
}

void ConsolePrompt::Message(Type /*type*/, const std::string& /*title*/,
                            const std::string& message) {
  console_.Println(message);
}

}  // namespace tarvenix
