#ifndef FRAMEWORK_GUI_GTK_UNINSTALLER_WINDOW_H_
#define FRAMEWORK_GUI_GTK_UNINSTALLER_WINDOW_H_

#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "framework/gui/gtk_prompt.h"
#include "framework/uninstall/graphical_uninstaller.h"
#include "framework/uninstall/uninstaller_ui.h"

namespace tarvenix {

// The uninstaller's window: the question (the installation directory with
// Uninstall and Quit), the progress of the deletion, and at its end what was
// left. Listeners change its title, icon and cursor (UninstallerWindow).
// UI thread only.
class GtkUninstallerWindow : public UninstallerWindow {
 public:
  enum class State { kAsking, kDeleting, kDone };

  // `run` and `prompt` must outlive the window. The prompt's boxes are placed
  // over the window while it lives.
  GtkUninstallerWindow(const GraphicalUninstallRun& run, GtkPrompt& prompt);
  ~GtkUninstallerWindow() override;
  GtkUninstallerWindow(const GtkUninstallerWindow&) = delete;
  GtkUninstallerWindow& operator=(const GtkUninstallerWindow&) = delete;

  // Called when the user asks for the deletion (Uninstall, Enter) and when
  // the user asks to leave (Quit, Escape, the window's close button) while
  // leaving is allowed.
  void OnUninstall(std::function<void()> handler) { on_uninstall_ = std::move(handler); }
  void OnLeave(std::function<void()> handler) { on_leave_ = std::move(handler); }

  void Show();
  bool shown() const { return shown_; }

  // The deletion runs: nothing can be started or left.
  void ShowDeleting();
  void ShowProgress(int position, int total, const std::string& path);
  // The deletion ended: the report lines, when there are any, and Quit.
  void ShowDone(const std::vector<std::string>& report);

  // UninstallerWindow.
  void SetTitle(const std::string& title) override;
  bool SetIcon(const std::string& resource) override;
  void SetBusy(bool busy) override;

 private:
  std::string Text(const char* id, const char* fallback) const;
  void Build();
  void Leave();

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);

  const GraphicalUninstallRun& run_;
  GtkPrompt& prompt_;
  State state_ = State::kAsking;
  bool shown_ = false;
  std::function<void()> on_uninstall_;
  std::function<void()> on_leave_;

  GtkWidget* window_ = nullptr;
  GtkWidget* progress_ = nullptr;
  GtkWidget* status_ = nullptr;
  GtkWidget* report_title_ = nullptr;
  GtkWidget* report_area_ = nullptr;
  GtkWidget* report_ = nullptr;
  GtkWidget* uninstall_ = nullptr;
  GtkWidget* quit_ = nullptr;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_GUI_GTK_UNINSTALLER_WINDOW_H_
