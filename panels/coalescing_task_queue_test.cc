#include "panels/coalescing_task_queue.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvenix {
namespace {

using ::testing::ElementsAre;

TEST(CoalescingTaskQueueTest, OnlyTheLatestOfABurstOfReplaceableTasksRuns) {
  CoalescingTaskQueue queue;
  std::vector<std::string> ran;
  auto task = [&](std::string name) { return [&ran, name] { ran.push_back(name); }; };
  std::vector<bool> schedule;
  schedule.push_back(queue.Push(task("start"), false));
  schedule.push_back(queue.Push(task("pack 1"), false));
  schedule.push_back(queue.Push(task("file a"), true));
  schedule.push_back(queue.Push(task("file b"), true));
  schedule.push_back(queue.Push(task("pack 2"), false));
  schedule.push_back(queue.Push(task("file c"), true));
  schedule.push_back(queue.Push(task("file d"), true));
  schedule.push_back(queue.Push(task("stop"), false));
  // One drain for the lot.
  EXPECT_THAT(schedule, ElementsAre(true, false, false, false, false, false, false, false));

  EXPECT_EQ(queue.Drain(), 6u);
  // A file never moves past a pack: "file b" still lands in pack 1.
  EXPECT_THAT(ran, ElementsAre("start", "pack 1", "file b", "pack 2", "file d", "stop"));

  // Drained: the next push needs a drain again.
  EXPECT_TRUE(queue.Push(task("late"), true));
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_EQ(ran.back(), "late");
}

TEST(CoalescingTaskQueueTest, TasksPushedWhileDrainingRunInTheSameDrain) {
  CoalescingTaskQueue queue;
  std::vector<int> ran;
  ASSERT_TRUE(queue.Push(
      [&] {
        ran.push_back(1);
        // Pushed from inside a running task: no second drain is asked for.
        EXPECT_FALSE(queue.Push([&] { ran.push_back(2); }, false));
      },
      false));
  EXPECT_EQ(queue.Drain(), 2u);
  EXPECT_THAT(ran, ElementsAre(1, 2));
}

// The unpacking thread pushes while the UI thread drains: every
// irreplaceable task runs once, in order, and no push is left waiting
// without a drain scheduled.
TEST(CoalescingTaskQueueTest, NothingIsLostBetweenThreads) {
  CoalescingTaskQueue queue;
  std::atomic<int> drains_asked{0};
  std::vector<int> packs;  // touched by the draining thread only
  constexpr int kPacks = 2000;
  std::thread worker([&] {
    for (int i = 0; i < kPacks; ++i) {
      if (queue.Push([&packs, i] { packs.push_back(i); }, false)) ++drains_asked;
      if (queue.Push([] {}, true)) ++drains_asked;
    }
  });
  int drains_run = 0;
  while (packs.size() < static_cast<size_t>(kPacks)) {
    if (drains_run < drains_asked.load()) {
      queue.Drain();
      ++drains_run;
    }
  }
  worker.join();
  while (drains_run < drains_asked.load()) {
    queue.Drain();
    ++drains_run;
  }
  ASSERT_EQ(packs.size(), static_cast<size_t>(kPacks));
  for (int i = 0; i < kPacks; ++i) ASSERT_EQ(packs[i], i);
  EXPECT_EQ(queue.Drain(), 0u);
}

}  // namespace
}  // namespace tarvenix
