#ifndef PANELS_COALESCING_TASK_QUEUE_H_
#define PANELS_COALESCING_TASK_QUEUE_H_

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace tarvenix {

// Visible changes handed from the unpacking thread to the UI thread, run
// there in the order pushed. The unpacker reports every file, far faster
// than a screen shows them: a task marked replaceable (the latest file)
// takes the place of a replaceable task still waiting at the end of the
// queue, so a burst costs the UI thread one change, and one queued drain at
// a time leaves the UI thread free to draw between drains. A task that is
// not replaceable (a new pack, the end) is never dropped, and nothing is
// run out of order. Safe from both threads.
class CoalescingTaskQueue {
 public:
  using Task = std::function<void()>;

  // Adds `task`. True when the caller must schedule one Drain on the UI
  // thread: none is pending yet.
  bool Push(Task task, bool replaceable);
  // Runs the waiting tasks in order, those pushed meanwhile too, until none
  // is left. The number run.
  size_t Drain();

 private:
  struct Entry {
    Task task;
    bool replaceable;
  };
  std::mutex mutex_;
  std::deque<Entry> waiting_;
  bool drain_scheduled_ = false;
};

}  // namespace tarvenix

#endif  // PANELS_COALESCING_TASK_QUEUE_H_
