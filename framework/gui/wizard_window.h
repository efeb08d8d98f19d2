#ifndef FRAMEWORK_GUI_WIZARD_WINDOW_H_
#define FRAMEWORK_GUI_WIZARD_WINDOW_H_

#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <gtk/gtk.h>

#include "framework/gui/gtk_prompt.h"
#include "framework/gui/icon_map.h"
#include "framework/gui/wizard_frame.h"
#include "framework/install/installer_context.h"
#include "framework/install/page_sequence.h"
#include "framework/install/wizard_look.h"
#include "framework/install/wizard_navigation.h"

namespace tarvenix {

// The installer frame: the window with the heading strip (the page's
// headline, Heading.image), Installer.image beside the page area, the credit
// line and Previous / Next / Quit. The navigation rules are WizardNavigation's;
// this class puts them on the widgets and runs the UI while a page is shown.
// UI thread only, apart from the unpacking worker it starts.
class WizardWindow : public WizardFrame {
 public:
  // How the user left the page on show.
  enum class Leave { kStep, kQuit, kStop };

  // Everything must outlive the window. The prompt's boxes are placed over
  // the window while it lives.
  WizardWindow(InstallerContext& context, const WizardLook& look, IconMap& icons,
               GtkPrompt& prompt);
  ~WizardWindow() override;
  WizardWindow(const WizardWindow&) = delete;
  WizardWindow& operator=(const WizardWindow&) = delete;

  // A page's content, into the page area (not yet shown).
  void AddPage(GtkWidget* content);
  // Maps the window.
  void Show();
  // Hides the window at the end of the run, before anything slow.
  void Hide();

  // Shows `content` under `headline` and runs the UI until the user leaves
  // it: *step tells where to when the result is kStep. `activate` runs once
  // the page is on show (it may skip the page at once).
  Leave RunPage(GtkWidget* content, const std::string& headline, ConfirmQuitType confirm_quit,
                bool has_previous, bool is_last, NavigablePage& page,
                const std::function<void()>& activate, PageStep* step);

  // WizardFrame.
  void LockNext() override;
  void UnlockNext() override;
  void LockPrevious() override;
  void UnlockPrevious() override;
  void BlockInput() override;
  void ReleaseInput() override;
  void SkipPage() override;
  void SetQuitButton(const std::string& text, const std::string& icon_id) override;
  void Exit() override;
  void Install(ProgressListener& progress) override;
  void ActivateDefaultButton() override;
  GtkWindow* window() override { return GTK_WINDOW(window_); }
  int width() const override { return look_.width; }
  Prompt& prompt() override { return prompt_; }
  GdkPixbuf* Icon(const std::string& icon_id) override { return icons_.Icon(icon_id); }

 private:
  void Build();
  GtkWidget* BuildHeading();
  GtkWidget* BuildButtons();
  void SetButtonIcon(GtkWidget* button, const std::string& icon_id);
  void ShowButtons();
  void Go(WizardNavigation::Move move);
  void UnpackingEnded();
  bool CheckStop();
  bool OnKey(GdkEventKey* event);

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean OnStopPoll(gpointer self);

  InstallerContext& context_;
  WizardLook look_;
  IconMap& icons_;
  GtkPrompt& prompt_;
  WizardNavigation nav_;

  GtkWidget* window_ = nullptr;
  GtkWidget* heading_text_ = nullptr;
  GtkWidget* pages_ = nullptr;
  GtkWidget* input_catcher_ = nullptr;
  GtkWidget* previous_ = nullptr;
  GtkWidget* next_ = nullptr;
  GtkWidget* quit_ = nullptr;
  guint stop_poll_ = 0;

  // The page on show and what the user decided there.
  NavigablePage* page_ = nullptr;
  std::optional<PageStep> step_;
  bool quit_asked_ = false;
  bool stopping_ = false;

  std::thread worker_;
  bool unpacking_ = false;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_GUI_WIZARD_WINDOW_H_
