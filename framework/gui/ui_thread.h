#ifndef FRAMEWORK_GUI_UI_THREAD_H_
#define FRAMEWORK_GUI_UI_THREAD_H_

#include <functional>

namespace tarvenix {

// The UI thread owns every widget. Other threads (the unpacker) hand it
// visible changes as queued tasks.

// Queues `task` to run on the UI thread; returns at once. Tasks run in the
// order queued.
void RunOnUiThread(std::function<void()> task);

// Runs `task` on the UI thread and waits for it to finish; runs it at once
// when called on the UI thread. For questions the unpacker needs answered.
void RunOnUiThreadAndWait(const std::function<void()>& task);

// Whether the caller is the UI thread (the one that opened the display).
bool OnUiThread();

}  // namespace tarvenix

#endif  // FRAMEWORK_GUI_UI_THREAD_H_
