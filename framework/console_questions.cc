/*
 * Asks a question on a console until the answer can be used. An unusable line brings the same
 * prompt again without a message; the loops end without an answer only when ReadLine() gives no
 * line.
 */
#include "framework/console_questions.h"

#include <algorithm>
#include <cctype>

namespace tarvenix {
namespace {

std::string Trimmed(const std::string& s) {
  size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  size_t end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}

std::optional<int> Number(const std::string& s) {
  // Nine digits at most, so the largest value, 999999999, fits a 32-bit int without overflow.
  // Signs are refused below like other non-digits.
  if (s.empty() || s.size() > 9) return std::nullopt;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::optional<int> AskNumberedChoice(Console& console, const std::string& prompt, int first,
                                     int last) {
  for (;;) {
    std::optional<std::string> line = console.ReadLine(prompt);
    if (!line) return std::nullopt;
    std::optional<int> n = Number(Trimmed(*line));
    if (n && *n >= first && *n <= last) return n;
  }
}

std::optional<bool> AskYesNo(Console& console, const std::string& prompt,
                             std::optional<bool> default_answer) {
  for (;;) {
    std::optional<std::string> line = console.ReadLine(prompt);
    if (!line) return std::nullopt;
    std::string answer = Trimmed(*line);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 can be.
    std::transform(answer.begin(), answer.end(), answer.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Without a default, a blank line matches nothing below and the question is asked again.
    if (answer.empty() && default_answer) return default_answer;
    if (answer == "y" || answer == "yes") return true;
    if (answer == "n" || answer == "no") return false;
  }
}

}  // namespace tarvenix
