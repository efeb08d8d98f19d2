/*
 * Exercises how a Logger counts problems: lines logged as warning or severe, and no others, raise
 * ProblemCount and come back from ProblemLines with their level name in front. The tests vary the
 * sinks, log more problems than are kept, and log from two threads at once. A fresh Logger is
 * built for each scenario, so no count carries over.
 */
#include "framework/base/logger.h"

#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvenix {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Problems are counted whatever the sinks: a run logging nowhere (no
// "-logfile", nothing on standard error) still has to tell the user.
TEST(LoggerTest, CountsWarningsAndSevereErrorsWhateverTheSinks) {
  struct Case {
    const char* label;
    bool with_sink;
    LogLevel threshold;
  };
  const Case cases[] = {
      {"no sink at all", false, LogLevel::kSevere},
      {"a sink that takes only severe lines", true, LogLevel::kSevere},
      {"a sink that takes everything", true, LogLevel::kFinest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Logger logger;
    std::vector<std::string> sunk;
    if (c.with_sink) {
      logger.AddSink(c.threshold, [&](LogLevel, const std::string& line) { sunk.push_back(line); });
    }
    logger.Info("unpacked 12 files");
    logger.Warning("Failed to set environmnt variable");
    logger.Fine("detail");
    logger.PassedOver("a passed-over error is no problem of the installation");
    logger.Severe("cannot write the uninstaller");
    logger.Finest("more detail");

    // Six lines go in and two count, in logging order. The result is the same where no sink exists
    // and where the kSevere threshold keeps the warning from the sink.
    EXPECT_EQ(logger.ProblemCount(), 2u);
    EXPECT_THAT(logger.ProblemLines(), ElementsAre("WARNING: Failed to set environmnt variable",
                                                   "SEVERE: cannot write the uninstaller"));
  }
}

TEST(LoggerTest, NoProblemsInARunThatLoggedNone) {
  Logger logger;
  logger.Info("Environment Variable  set in Linux");
  logger.PassedOver("ignored");
  EXPECT_EQ(logger.ProblemCount(), 0u);
  EXPECT_THAT(logger.ProblemLines(), IsEmpty());
}

TEST(LoggerTest, KeepsTheFirstProblemLinesAndCountsOn) {
  Logger logger;
  // With the limit at 1000, 1005 warnings are logged: the count reaches 1005, while the kept lines
  // run from "problem 0" to "problem 999", the oldest rather than the newest.
  const size_t logged = Logger::kKeptProblemLines + 5;
  for (size_t i = 0; i < logged; ++i) logger.Warning("problem " + std::to_string(i));
  EXPECT_EQ(logger.ProblemCount(), logged);
  std::vector<std::string> lines = logger.ProblemLines();
  ASSERT_EQ(lines.size(), Logger::kKeptProblemLines);
  EXPECT_EQ(lines.front(), "WARNING: problem 0");
  EXPECT_EQ(lines.back(), "WARNING: problem " + std::to_string(Logger::kKeptProblemLines - 1));
}

// The unpacking thread warns while the UI thread may read the count.
TEST(LoggerTest, CountsProblemsFromSeveralThreads) {
  Logger logger;
  constexpr int kPerThread = 200;
  std::thread worker([&] {
    for (int i = 0; i < kPerThread; ++i) logger.Warning("worker");
  });
  for (int i = 0; i < kPerThread; ++i) {
    // Reading the count in the loop makes it overlap with the worker's writes; the value depends
    // on timing, so it is not checked.
    logger.Severe("ui");
    (void)logger.ProblemCount();
  }
  // Joined before the final check, since the worker may still be logging until then: 200 lines
  // from each thread make 400.
  worker.join();
  EXPECT_EQ(logger.ProblemCount(), 2u * kPerThread);
}

}  // namespace
}  // namespace tarvenix
