#ifndef FRAMEWORK_CONSOLE_TERMINAL_CONSOLE_H_
#define FRAMEWORK_CONSOLE_TERMINAL_CONSOLE_H_

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "framework/console/console.h"

namespace tarvenix {

// The real console. On a terminal (and with line editing allowed) lines are
// read through libedit, with emacs key bindings, and the location prompt
// completes file names on Tab; otherwise lines are read plainly, so piped
// input works the same way without any terminal handling. Output is flushed
// after every print so that it interleaves correctly with child programs.
class TerminalConsole : public Console {
 public:
  // `in` and `out` are not owned and must outlive the console.
  TerminalConsole(std::FILE* in, std::FILE* out, bool line_editing = true);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void Print(const std::string& text) override;
  void Println(const std::string& text) override;
  std::optional<std::string> ReadLine(const std::string& prompt) override;
  std::optional<std::string> ReadLocation(const std::string& prompt,
                                          const std::string& default_value,
                                          const std::string& home) override;
  bool WaitForByte() override;
  // TIOCGWINSZ of the output, else $COLUMNS, else 80.
  int Width() const override;

  bool line_editing() const { return editor_ != nullptr; }

 private:
  struct Editor;
  std::optional<std::string> Read(const std::string& prompt, const std::string* home);
  std::optional<std::string> ReadPlain(const std::string& prompt);

  std::FILE* in_;
  std::FILE* out_;
  std::unique_ptr<Editor> editor_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_CONSOLE_TERMINAL_CONSOLE_H_
