#ifndef FRAMEWORK_GUI_GTK_UNINSTALLER_H_
#define FRAMEWORK_GUI_GTK_UNINSTALLER_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "framework/gui/gtk_prompt.h"
#include "framework/gui/gtk_uninstaller_window.h"
#include "framework/uninstall/graphical_uninstaller.h"

namespace tarvenix {

// The graphical uninstaller: the window on the UI thread, the deletion on a
// worker thread that hands its visible changes over as queued tasks and asks
// its questions through the prompt while it waits.
class GtkUninstaller : public GraphicalUninstaller {
 public:
  // `prompt` must outlive the uninstaller.
  explicit GtkUninstaller(GtkPrompt& prompt);
  ~GtkUninstaller() override;
  GtkUninstaller(const GtkUninstaller&) = delete;
  GtkUninstaller& operator=(const GtkUninstaller&) = delete;

  UninstallerUi& ui() override { return ui_; }
  Outcome Run(const GraphicalUninstallRun& run, std::string* err) override;
  void DropQueuedTasks() override { *alive_ = false; }

 private:
  class Ui : public UninstallerUi {
   public:
    explicit Ui(GtkUninstaller& owner) : owner_(owner) {}
    void Post(std::function<void()> task) override;
    void RunAndWait(std::function<void()> task) override;
    UninstallerWindow* FindWindow() override;

   private:
    GtkUninstaller& owner_;
  };

  // Runs a task of the UI queue: a thrown error is shown in a box.
  void RunGuarded(const std::function<void()>& task);
  void StartDeletion(const GraphicalUninstallRun& run);
  void DeletionEnded();

  GtkPrompt& prompt_;
  Ui ui_;
  // False once the queued tasks must not run any more; UI thread only, the
  // pointer itself is copied by the deletion thread.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<GtkUninstallerWindow> window_;

  std::thread worker_;
  bool deleting_ = false;
  bool worker_ok_ = false;
  std::vector<std::string> report_;
  std::string worker_err_;
  std::optional<Outcome> outcome_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_GUI_GTK_UNINSTALLER_H_
