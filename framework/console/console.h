#ifndef FRAMEWORK_CONSOLE_CONSOLE_H_
#define FRAMEWORK_CONSOLE_CONSOLE_H_

#include <optional>
#include <string>

namespace tarvenix {

// The text console of console mode. The real one reads the terminal (with line
// editing and file-name completion when it is one) or plain standard input;
// tests script whole dialogues with a fake.
//
// End of input is an answer everywhere: every read returns nullopt once the
// input has ended, so no caller loops forever on it.
class Console {
 public:
  virtual ~Console() = default;

  virtual void Print(const std::string& text) = 0;
  virtual void Println(const std::string& text) = 0;
  // Prints `prompt` and reads one line without its line end; nullopt at end of input.
  virtual std::optional<std::string> ReadLine(const std::string& prompt) = 0;
  // The location prompt: file-name completion on a terminal; the answer is
  // trimmed, a leading "~" expanded to `home`, one trailing "/" dropped, and an
  // empty answer gives `default_value`. nullopt at end of input.
  virtual std::optional<std::string> ReadLocation(const std::string& prompt,
                                                  const std::string& default_value,
                                                  const std::string& home) = 0;
  // Waits for one byte of input (not a line); false when the input has ended.
  virtual bool WaitForByte() = 0;
  // Columns of the terminal; 80 when not known.
  virtual int Width() const = 0;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_CONSOLE_CONSOLE_H_
