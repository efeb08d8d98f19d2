#ifndef FRAMEWORK_CONSOLE_SCRIPTED_CONSOLE_H_
#define FRAMEWORK_CONSOLE_SCRIPTED_CONSOLE_H_

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "framework/console/console.h"

namespace tarvenix {

// A console that plays a scripted dialogue, for tests of console pages and of
// the console installer. Every read takes the next scripted line (a
// WaitForByte takes a whole line too); once the script is used up, every read
// reports the end of input. Everything shown, prompts included, is kept in
// output(), a line end after each Println and after each read answer, as a
// terminal would show it.
class ScriptedConsole : public Console {
 public:
  explicit ScriptedConsole(std::vector<std::string> input = {}, int width = 80);

  void Print(const std::string& text) override;
  void Println(const std::string& text) override;
  std::optional<std::string> ReadLine(const std::string& prompt) override;
  std::optional<std::string> ReadLocation(const std::string& prompt,
                                          const std::string& default_value,
                                          const std::string& home) override;
  bool WaitForByte() override;
  int Width() const override { return width_; }

  const std::string& output() const { return output_; }
  // The output split at line ends (a last unfinished line included).
  std::vector<std::string> OutputLines() const;
  // The prompts of every read, in order, the ones that met the end of input too.
  const std::vector<std::string>& prompts() const { return prompts_; }
  // Scripted lines not read yet.
  size_t remaining() const { return input_.size(); }

 private:
  std::optional<std::string> Next(const std::string& prompt);

  std::deque<std::string> input_;
  int width_;
  std::string output_;
  std::vector<std::string> prompts_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_CONSOLE_SCRIPTED_CONSOLE_H_
