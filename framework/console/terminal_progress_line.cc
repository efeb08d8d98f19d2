/*
 * Draws byte counts on one terminal line that is rewritten in place. Each update the interval lets
 * through goes back to the line's start, prints the new text and erases what a longer earlier text
 * left behind. Time comes only from the clock passed in, so a caller can drive it by hand.
 */
#include "framework/console/terminal_progress_line.h"

#include <cstdio>

namespace tarvenix {
namespace {

// Back to the line's start, and erase to its end.
constexpr char kReturn[] = "\r";
constexpr char kEraseToEnd[] = "\x1b[K";
constexpr auto kMinInterval = std::chrono::milliseconds(100);

std::string MiB(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

}  // namespace

TerminalProgressLine::TerminalProgressLine(std::function<void(const std::string&)> print,
                                           Clock clock)
    : print_(std::move(print)), clock_(std::move(clock)), start_(clock_()) {}

void TerminalProgressLine::Start() {
  start_ = clock_();
  // With no last time kept, the first update after a start is shown at once.
  last_shown_.reset();
}

void TerminalProgressLine::Update(uint64_t pack_done, uint64_t pack_total, uint64_t all_done,
                                  uint64_t all_total) {
  const auto now = clock_();
  // A dropped update leaves last_shown_ alone, so the interval runs from the last line printed.
  if (last_shown_ && now - *last_shown_ < kMinInterval) return;
  last_shown_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  print_(kReturn + Format(pack_done, pack_total, all_done, all_total, seconds) + kEraseToEnd);
  shown_ = true;
}

void TerminalProgressLine::Clear() {
  if (!shown_) return;
  print_(std::string(kReturn) + kEraseToEnd);
  shown_ = false;
}

std::string TerminalProgressLine::Format(uint64_t pack_done, uint64_t pack_total, uint64_t all_done,
                                         uint64_t all_total, double seconds) {
  // Rounds down: 3 of 8 MiB gives 37. A zero total counts as complete and is never divided by.
  const uint64_t percent = all_total == 0 ? 100 : all_done * 100 / all_total;
  std::string line = "  " + MiB(pack_done) + " of " + MiB(pack_total) + " MiB of this pack, " +
                     MiB(all_done) + " of " + MiB(all_total) + " MiB in all (" +
                     std::to_string(percent) + "%)";
  // Too early for a rate worth showing.
  if (seconds >= 0.05) {
    // The average since Start(), not the current speed: 3 MiB after 0.1 s gives 30.0.
    line += ", " + MiB(static_cast<uint64_t>(static_cast<double>(all_done) / seconds)) + " MiB/s";
  }
  return line;
}

}  // namespace tarvenix
