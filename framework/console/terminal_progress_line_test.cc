/*
 * Checks the exact bytes the progress line prints, control characters included, by setting its
 * clock by hand and collecting its output in a string.
 */
#include "framework/console/terminal_progress_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvenix {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
constexpr uint64_t kMiB = 1024 * 1024;

TEST(TerminalProgressLineTest, RewrittenInPlaceAtMostTenTimesASecondAndErased) {
  steady_clock::time_point now{};
  std::string out;
  TerminalProgressLine line([&out](const std::string& text) { out += text; },
                            [&now] { return now; });
  line.Clear();  // nothing shown yet: nothing to erase
  EXPECT_EQ(out, "");
  line.Start();
  struct Step {
    int at_ms;
    uint64_t done_mib;
    std::string shown;  // empty: dropped
  };
  // 60 and 99 ms fall inside the 100 ms after the first line and are dropped, while exactly 100 ms
  // is shown. The first line has no rate because no time has passed; the last gives 4 MiB / 0.25 s
  // = 16.0. 1 of 8 MiB is 12.5%, cut to 12.
  const Step steps[] = {
      {0, 1, "\r  1.0 of 4.0 MiB of this pack, 1.0 of 8.0 MiB in all (12%)\x1b[K"},
      {60, 2, ""},
      {99, 2, ""},
      {100, 3, "\r  3.0 of 4.0 MiB of this pack, 3.0 of 8.0 MiB in all (37%), 30.0 MiB/s\x1b[K"},
      {150, 4, ""},
      {250, 4, "\r  4.0 of 4.0 MiB of this pack, 4.0 of 8.0 MiB in all (50%), 16.0 MiB/s\x1b[K"},
  };
  for (const Step& step : steps) {
    now = steady_clock::time_point{} + milliseconds(step.at_ms);
    out.clear();
    line.Update(step.done_mib * kMiB, 4 * kMiB, step.done_mib * kMiB, 8 * kMiB);
    EXPECT_EQ(out, step.shown) << step.at_ms << " ms";
  }
  out.clear();
  line.Clear();
  EXPECT_EQ(out, "\r\x1b[K");
  out.clear();
  line.Clear();
  EXPECT_EQ(out, "") << "erased once";
}

TEST(TerminalProgressLineTest, AnEmptyInstallationIsComplete) {
  // Zero totals take the 100% branch and zero seconds leave the rate out, so neither division
  // happens.
  EXPECT_EQ(TerminalProgressLine::Format(0, 0, 0, 0, 0.0),
            "  0.0 of 0.0 MiB of this pack, 0.0 of 0.0 MiB in all (100%)");
}

}  // namespace
}  // namespace tarvenix
