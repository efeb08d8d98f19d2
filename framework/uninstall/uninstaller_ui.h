#ifndef FRAMEWORK_UNINSTALL_UNINSTALLER_UI_H_
#define FRAMEWORK_UNINSTALL_UNINSTALLER_UI_H_

#include <functional>
#include <string>

namespace tarvenix {

// The uninstaller's window as listeners may change it.
class UninstallerWindow {
 public:
  virtual ~UninstallerWindow() = default;
  virtual void SetTitle(const std::string& title) = 0;
  // `resource` names an image entry of the uninstaller archive; false when it
  // cannot be loaded (the window keeps its icon).
  virtual bool SetIcon(const std::string& resource) = 0;
  // The wait cursor while a long step runs on the UI thread.
  virtual void SetBusy(bool busy) = 0;
};

// The uninstaller's user-interface thread as the deletion thread reaches it.
// In the graphical form the deletion runs on a worker thread and every
// question or window change must go through here; the console form runs
// everything on the calling thread (InlineUninstallerUi).
class UninstallerUi {
 public:
  virtual ~UninstallerUi() = default;
  // Queues `task` on the UI thread and returns at once.
  virtual void Post(std::function<void()> task) = 0;
  // Runs `task` on the UI thread and waits until it has run.
  virtual void RunAndWait(std::function<void()> task) = 0;
  // The uninstaller's window once it shows; null before and in console form.
  // Call on the UI thread only.
  virtual UninstallerWindow* FindWindow() = 0;
};

// No separate UI thread and no window: tasks run at once on the caller's
// thread.
class InlineUninstallerUi : public UninstallerUi {
 public:
  void Post(std::function<void()> task) override { task(); }
  void RunAndWait(std::function<void()> task) override { task(); }
  UninstallerWindow* FindWindow() override { return nullptr; }
};

}  // namespace tarvenix

#endif  // FRAMEWORK_UNINSTALL_UNINSTALLER_UI_H_
