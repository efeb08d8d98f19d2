#ifndef FRAMEWORK_CONSOLE_TERMINAL_PROGRESS_LINE_H_
#define FRAMEWORK_CONSOLE_TERMINAL_PROGRESS_LINE_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tarvenix {

// The byte count of an unpacking as one line on a terminal, rewritten in
// place under the pack line: a large pack takes seconds, and a console that
// says nothing meanwhile looks hung. Only for a terminal: a log or a script
// reading the output must not get carriage returns and erase sequences.
class TerminalProgressLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // `print` writes text as it is, without a line end.
  explicit TerminalProgressLine(std::function<void(const std::string&)> print,
                                Clock clock = &std::chrono::steady_clock::now);

  // Starts the clock of the rate.
  void Start();
  // Shows the counts, at most ten times a second: an update sooner after the
  // last one shown is dropped.
  void Update(uint64_t pack_done, uint64_t pack_total, uint64_t all_done, uint64_t all_total);
  // Erases the line shown, if any, so that the next line starts clean.
  void Clear();

  // "  3.0 of 8.0 MiB of this pack, 5.0 of 20.0 MiB in all (25%), 2.5 MiB/s"
  static std::string Format(uint64_t pack_done, uint64_t pack_total, uint64_t all_done,
                            uint64_t all_total, double seconds);

 private:
  std::function<void(const std::string&)> print_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_;
  std::optional<std::chrono::steady_clock::time_point> last_shown_;
  bool shown_ = false;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_CONSOLE_TERMINAL_PROGRESS_LINE_H_
