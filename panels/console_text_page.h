#ifndef PANELS_CONSOLE_TEXT_PAGE_H_
#define PANELS_CONSOLE_TEXT_PAGE_H_

// The pieces of the console's text pages (welcome, licence): a heading block,
// the page's text as it is, and a numbered choice between going on, stopping
// and showing the page again.
//
//   <empty line>
//   ──────── ... as wide as the console
//   <headline>
//   ──────── ...
//   <empty line>

#include <string>

#include "framework/console/console.h"

namespace tarvenix {

// A rule of U+2500 characters `width` columns wide (80 for a width below 1).
std::string ConsoleRule(int width);

// Prints the heading block above.
void PrintPageHeading(Console& console, const std::string& headline);

enum class TextPageChoice { kGoOn, kStop, kRedisplay };

// Asks `prompt` until it gets 1 (go on), 2 (stop) or 3 (redisplay); the end
// of input stops.
TextPageChoice AskTextPageChoice(Console& console, const std::string& prompt);

}  // namespace tarvenix

#endif  // PANELS_CONSOLE_TEXT_PAGE_H_
