/*
 * Reads typed answers to console questions. Both asking loops pass each line through
 * NormalizedAnswer and return as soon as the text fits; otherwise they read again with the same
 * prompt, and the end of input leaves them with nullopt.
 */
#include "framework/console/console_questions.h"

#include <algorithm>
#include <cctype>

namespace tarvenix {
namespace {

std::optional<int> Number(const std::string& s) {
  // At most nine digits keeps n at or below 999999999, so the arithmetic below cannot overflow a
  // 32-bit int.
  if (s.empty() || s.size() > 9) return std::nullopt;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::string NormalizedAnswer(const std::string& line) {
  size_t begin = line.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  size_t end = line.find_last_not_of(" \t\r");
  std::string answer = line.substr(begin, end - begin + 1);
  std::transform(answer.begin(), answer.end(), answer.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return answer;
}

std::optional<int> AskNumberedChoice(Console& console, const std::string& prompt, int first,
                                     int last) {
  for (;;) {
    std::optional<std::string> line = console.ReadLine(prompt);
    if (!line) return std::nullopt;
    std::optional<int> n = Number(NormalizedAnswer(*line));
    if (n && *n >= first && *n <= last) return n;
  }
}

std::optional<bool> AskYesNo(Console& console, const std::string& prompt,
                             std::optional<bool> default_answer) {
  for (;;) {
    std::optional<std::string> line = console.ReadLine(prompt);
    if (!line) return std::nullopt;
    std::string answer = NormalizedAnswer(*line);
    // Without a default, a blank answer matches neither comparison below and the loop asks again.
    if (answer.empty() && default_answer) return default_answer;
    if (answer == "y" || answer == "yes") return true;
    if (answer == "n" || answer == "no") return false;
  }
}

}  // namespace tarvenix
