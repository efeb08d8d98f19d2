#include "framework/gui/ui_thread.h"

#include <glib.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tarvenix {
namespace {

// The thread that loaded the module opens the display and runs the loop.
const std::thread::id ui_thread_id = std::this_thread::get_id();

gboolean RunTask(gpointer data) {
  std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
  (*task)();
  return G_SOURCE_REMOVE;
}

}  // namespace

bool OnUiThread() { return std::this_thread::get_id() == ui_thread_id; }

void RunOnUiThread(std::function<void()> task) {
  // One idle source per task: GLib runs sources of equal priority in the
  // order they were added, so the tasks keep their order. Below the
  // toolkit's drawing and input: a worker that hands over changes faster
  // than they are shown must not freeze the window.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, RunTask,
                  std::make_unique<std::function<void()>>(std::move(task)).release(), nullptr);
}

void RunOnUiThreadAndWait(const std::function<void()>& task) {
  if (OnUiThread()) {
    task();
    return;
  }
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;
  RunOnUiThread([&] {
    task();
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    done_changed.notify_one();
  });
  std::unique_lock<std::mutex> lock(mutex);
  done_changed.wait(lock, [&] { return done; });
}

}  // namespace tarvenix
