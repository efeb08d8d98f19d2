#ifndef FRAMEWORK_CONSOLE_CONSOLE_QUESTIONS_H_
#define FRAMEWORK_CONSOLE_CONSOLE_QUESTIONS_H_

#include <optional>
#include <string>

#include "framework/console/console.h"

namespace tarvenix {

// The questions console pages ask. Each one asks again after an answer it
// cannot use, and gives nullopt once the input has ended, so that no page
// loops on a closed input; what the end of input means is the page's choice.

// An answer as the questions compare it: blanks (and a carriage return)
// around it dropped, letters in lower case.
std::string NormalizedAnswer(const std::string& line);

// A numbered choice ("Press 1 to continue, 2 to quit, 3 to redisplay"):
// `prompt` is shown as it is, and a number from `first` to `last` (blanks
// around it allowed) is the answer. Empty answers, other text and numbers out
// of range ask again.
std::optional<int> AskNumberedChoice(Console& console, const std::string& prompt, int first,
                                     int last);

// A yes/no question: "y", "yes", "n", "no" in any case. An empty answer gives
// `default_answer` when there is one and asks again otherwise.
std::optional<bool> AskYesNo(Console& console, const std::string& prompt,
                             std::optional<bool> default_answer);

}  // namespace tarvenix

#endif  // FRAMEWORK_CONSOLE_CONSOLE_QUESTIONS_H_
