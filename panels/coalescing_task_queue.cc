/*
 * Tasks are added under the mutex, and a drain swaps the whole queue out and runs it unlocked, so
 * a running task can push again without deadlock.
 */
#include "panels/coalescing_task_queue.h"

namespace tarvenix {

bool CoalescingTaskQueue::Push(Task task, bool replaceable) {
  std::lock_guard lock(mutex_);
  if (replaceable && !waiting_.empty() && waiting_.back().replaceable) {
    waiting_.back().task = std::move(task);
  } else {
    waiting_.push_back({std::move(task), replaceable});
  }
  if (drain_scheduled_) return false;
  drain_scheduled_ = true;
  return true;
}

size_t CoalescingTaskQueue::Drain() {
  size_t ran = 0;
  for (;;) {
    std::deque<Entry> batch;
    {
      std::lock_guard lock(mutex_);
      if (waiting_.empty()) {
        // Cleared under the same lock that finds the queue empty: a concurrent push is either
        // taken by this drain or told to schedule another.
        drain_scheduled_ = false;
        return ran;
      }
      batch.swap(waiting_);
    }
    for (Entry& entry : batch) {
      entry.task();
      ++ran;
    }
  }
}

}  // namespace tarvenix
