#include "framework/gui/gtk_uninstaller.h"

#include <atomic>
#include <exception>
#include <mutex>

#include "framework/gui/ui_thread.h"

namespace tarvenix {
namespace {

constexpr char kExceptionTitle[] = "Exception";

// Progress from the deletion thread. A deletion of many small files reports
// faster than a window can show: only the latest position is handed over,
// and only while no earlier hand-over waits.
class WindowProgress : public ProgressListener {
 public:
  WindowProgress(GtkUninstallerWindow& window, std::shared_ptr<bool> alive)
      : window_(window), alive_(std::move(alive)) {}

  void StartAction(const std::string&, int) override {}
  void NextStep(const std::string&, int, int entry_count) override {
    std::lock_guard<std::mutex> lock(mutex_);
    total_ = entry_count;
  }
  void Progress(int position, const std::string& path) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      position_ = position;
      path_ = path;
    }
    if (queued_.exchange(true)) return;
    RunOnUiThread([this, alive = alive_] {
      if (!*alive) return;
      queued_ = false;
      int position, total;
      std::string path;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        position = position_;
        total = total_;
        path = path_;
      }
      window_.ShowProgress(position, total, path);
    });
  }
  void StopAction() override {}

 private:
  GtkUninstallerWindow& window_;
  std::shared_ptr<bool> alive_;
  std::mutex mutex_;
  int total_ = 0;
  int position_ = 0;
  std::string path_;
  std::atomic<bool> queued_{false};
};

}  // namespace

void GtkUninstaller::Ui::Post(std::function<void()> task) {
  RunOnUiThread([this, alive = owner_.alive_, task = std::move(task)] {
    if (*alive) owner_.RunGuarded(task);
  });
}

void GtkUninstaller::Ui::RunAndWait(std::function<void()> task) {
  std::shared_ptr<bool> alive = owner_.alive_;
  RunOnUiThreadAndWait([&] {
    if (*alive) owner_.RunGuarded(task);
  });
}

UninstallerWindow* GtkUninstaller::Ui::FindWindow() {
  GtkUninstallerWindow* window = owner_.window_.get();
  return window != nullptr && window->shown() ? window : nullptr;
}

GtkUninstaller::GtkUninstaller(GtkPrompt& prompt) : prompt_(prompt), ui_(*this) {}

GtkUninstaller::~GtkUninstaller() {
  *alive_ = false;
  // Run joins its worker before it returns; this only guards a run that
  // never got that far.
  if (worker_.joinable()) worker_.join();
}

void GtkUninstaller::RunGuarded(const std::function<void()>& task) {
  // The listeners' questions run here: an error while asking must not end
  // the clean-up that follows, and the user sees what it was.
  try {
    task();
  } catch (const std::exception& e) {
    prompt_.Message(Prompt::Type::kError, kExceptionTitle, e.what());
  } catch (...) {
    prompt_.Message(Prompt::Type::kError, kExceptionTitle, "unknown error");
  }
}

GraphicalUninstaller::Outcome GtkUninstaller::Run(const GraphicalUninstallRun& run,
                                                  std::string* err) {
  outcome_.reset();
  window_ = std::make_unique<GtkUninstallerWindow>(run, prompt_);
  window_->OnUninstall([this, &run] { StartDeletion(run); });
  window_->OnLeave([this] { outcome_ = deleting_ ? Outcome::kFinished : Outcome::kCancelled; });
  window_->Show();
  // Behind every task queued so far (a listener's retitle among them), so
  // that the window has its title before anything is deleted.
  if (!run.ask)
    RunOnUiThread([this, &run, alive = alive_] {
      if (*alive && !deleting_) StartDeletion(run);
    });
  while (!outcome_) g_main_context_iteration(nullptr, TRUE);
  // Every task the deletion queued runs while the window is still there.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  window_.reset();
  if (*outcome_ == Outcome::kStopped) *err = worker_err_;
  return *outcome_;
}

void GtkUninstaller::StartDeletion(const GraphicalUninstallRun& run) {
  if (deleting_) return;
  deleting_ = true;
  window_->ShowDeleting();
  worker_ = std::thread([this, &run, alive = alive_] {
    WindowProgress progress(*window_, alive);
    std::vector<std::string> report;
    std::string err;
    const bool ok = run.deletion(progress, &report, &err);
    // Queued after every change the deletion handed over; the progress
    // object ends with this thread, so its last hand-over must have run.
    RunOnUiThreadAndWait([] {});
    RunOnUiThread([this, ok, report = std::move(report), err = std::move(err)]() mutable {
      worker_ok_ = ok;
      report_ = std::move(report);
      worker_err_ = std::move(err);
      DeletionEnded();
    });
  });
}

void GtkUninstaller::DeletionEnded() {
  worker_.join();
  if (!worker_ok_) {
    outcome_ = Outcome::kStopped;
    return;
  }
  window_->ShowDone(report_);
}

}  // namespace tarvenix
