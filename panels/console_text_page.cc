/*
 * Builds the heading block from the console's current width and turns a numbered answer into a
 * page choice.
 */
#include "panels/console_text_page.h"

#include <optional>

#include "framework/console/console_questions.h"

namespace tarvenix {

std::string ConsoleRule(int width) {
  if (width < 1) width = 80;
  std::string rule;
  // U+2500 takes three bytes in UTF-8, so a width of 80 reserves 240 bytes.
  rule.reserve(static_cast<size_t>(width) * 3);
  for (int i = 0; i < width; ++i) rule += "\u2500";
  return rule;
}

void PrintPageHeading(Console& console, const std::string& headline) {
  const std::string rule = ConsoleRule(console.Width());
  console.Println("");
  console.Println(rule);
  console.Println(headline);
  console.Println(rule);
  console.Println("");
}

TextPageChoice AskTextPageChoice(Console& console, const std::string& prompt) {
  std::optional<int> answer = AskNumberedChoice(console, prompt, 1, 3);
  // The end of input arrives as an empty optional, which must be tested before the value is read;
  // it then shares the result of answer 2.
  if (!answer || *answer == 2) return TextPageChoice::kStop;
  return *answer == 1 ? TextPageChoice::kGoOn : TextPageChoice::kRedisplay;
}

}  // namespace tarvenix
