/*
 * Plays prepared lines as console input and records what would be seen. All three reads go through
 * Next, which logs the prompt and takes one line from the front of the queue; printed text and
 * answers are appended to the same output string.
 */
#include "framework/console/scripted_console.h"

#include "framework/console/location_answer.h"

namespace tarvenix {

ScriptedConsole::ScriptedConsole(std::vector<std::string> input, int width)
    : input_(input.begin(), input.end()), width_(width) {}

void ScriptedConsole::Print(const std::string& text) { output_ += text; }

void ScriptedConsole::Println(const std::string& text) {
  output_ += text;
  output_ += '\n';
}

std::optional<std::string> ScriptedConsole::Next(const std::string& prompt) {
  // Logged before the check for remaining input, so a read that finds the script used up is
  // counted as well.
  prompts_.push_back(prompt);
  output_ += prompt;
  if (input_.empty()) return std::nullopt;
  std::string line = std::move(input_.front());
  input_.pop_front();
  output_ += line;
  output_ += '\n';
  return line;
}

std::optional<std::string> ScriptedConsole::ReadLine(const std::string& prompt) {
  return Next(prompt);
}

std::optional<std::string> ScriptedConsole::ReadLocation(const std::string& prompt,
                                                         const std::string& default_value,
                                                         const std::string& home) {
  std::optional<std::string> answer = Next(prompt);
  if (!answer) return std::nullopt;
  return NormalizeLocationAnswer(*answer, default_value, home);
}

// An empty scripted line still counts as a key, since only the presence of a line is tested.
bool ScriptedConsole::WaitForByte() { return Next("").has_value(); }

std::vector<std::string> ScriptedConsole::OutputLines() const {
  std::vector<std::string> lines;
  size_t start = 0;
  // A final line end adds no empty entry: "a\nb\n" gives "a" and "b".
  while (start < output_.size()) {
    size_t end = output_.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(output_.substr(start));
      break;
    }
    lines.push_back(output_.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace tarvenix
