/*
 * Counts payload bytes and shows them as a status line that is rewritten in place. SetTotals sets
 * the goal and restarts the clock, BeginPack and Finish draw at once, and AddBytes draws only when
 * the last drawing is old enough. A disabled display still counts but writes nothing.
 */
#include "compiler/progress_display.h"

#include <unistd.h>

#include <cstdio>

#include "common/file_util.h"

namespace tarvenix {

ProgressDisplay::ProgressDisplay(int fd, bool enabled)
    : fd_(fd), enabled_(enabled), start_(std::chrono::steady_clock::now()) {}

ProgressDisplay ProgressDisplay::ForTerminal(int fd) { return ProgressDisplay(fd, ::isatty(fd)); }

std::string ProgressDisplay::FormatBytes(uint64_t bytes) {
  static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  // 1536 bytes give "1.5 KiB". TiB is the last unit, so 2048 TiB stays "2048.0 TiB".
  while (value >= 1024 && unit < 4) {
    value /= 1024;
    ++unit;
  }
  char buf[32];
  if (unit == 0) {
    std::snprintf(buf, sizeof buf, "%llu B", static_cast<unsigned long long>(bytes));
  } else {
    std::snprintf(buf, sizeof buf, "%.1f %s", value, kUnits[unit]);
  }
  return buf;
}

void ProgressDisplay::SetTotals(int packs, uint64_t bytes) {
  packs_ = packs;
  total_ = bytes;
  // The rate is measured from here, so time spent between construction and this call does not
  // lower it.
  start_ = std::chrono::steady_clock::now();
}

void ProgressDisplay::BeginPack(int index, const std::string& name) {
  pack_index_ = index;
  pack_name_ = name;
  Draw();
}

void ProgressDisplay::AddBytes(uint64_t n) {
  done_ += n;
  if (!enabled_) return;
  auto now = std::chrono::steady_clock::now();
  if (now - last_draw_ >= std::chrono::milliseconds(100)) Draw();
}

void ProgressDisplay::Finish() {
  if (!enabled_) return;
  Draw();
  WriteAll(fd_, "\n", 1);
}

void ProgressDisplay::Draw() {
  if (!enabled_) return;
  auto now = std::chrono::steady_clock::now();
  last_draw_ = now;
  double seconds = std::chrono::duration<double>(now - start_).count();
  // Shows a rate of zero for the first 50 ms, where the tiny divisor would give a wild figure.
  uint64_t rate = seconds > 0.05 ? static_cast<uint64_t>(static_cast<double>(done_) / seconds) : 0;
  // An empty payload counts as complete, which also avoids a division by zero. The division rounds
  // down: 999 of 1000 bytes show as 99%.
  int percent = total_ > 0 ? static_cast<int>(done_ * 100 / total_) : 100;
  // The carriage return and the erase sequence clear the old line, so a shorter text leaves no
  // remains of a longer one.
  std::string line = "\r\033[Kpack " + std::to_string(pack_index_ + 1) + "/" +
                     std::to_string(packs_) + " " + pack_name_ + "  " + FormatBytes(done_) +
                     " of " + FormatBytes(total_) + " (" + std::to_string(percent) + "%)  " +
                     FormatBytes(rate) + "/s";
  WriteAll(fd_, line.data(), line.size());
}

}  // namespace tarvenix
