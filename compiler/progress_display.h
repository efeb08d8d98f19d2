#ifndef COMPILER_PROGRESS_DISPLAY_H_
#define COMPILER_PROGRESS_DISPLAY_H_

#include <chrono>
#include <cstdint>
#include <string>

namespace tarvenix {

// One status line, redrawn in place, telling which pack is being compressed,
// how many payload bytes are done of the total, and the rate. It writes to
// `fd` only when enabled; ForTerminal() enables it exactly when `fd` is a
// terminal, so that logs and pipes stay free of carriage returns.
// Not thread-safe: one thread reports.
class ProgressDisplay {
 public:
  ProgressDisplay(int fd, bool enabled);
  static ProgressDisplay ForTerminal(int fd);

  bool enabled() const { return enabled_; }

  void SetTotals(int packs, uint64_t bytes);
  // Starts pack `index` (0-based) and draws at once.
  void BeginPack(int index, const std::string& name);
  // Counts payload bytes read; redraws at most ten times a second.
  void AddBytes(uint64_t n);
  // Draws the final state and ends the line.
  void Finish();

  // "1.5 MiB" and the like; exposed for tests.
  static std::string FormatBytes(uint64_t bytes);

 private:
  void Draw();

  int fd_;
  bool enabled_;
  int packs_ = 0;
  int pack_index_ = 0;
  std::string pack_name_;
  uint64_t total_ = 0;
  uint64_t done_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
};

}  // namespace tarvenix

#endif  // COMPILER_PROGRESS_DISPLAY_H_
