#ifndef PANELS_GUI_QX_INSTALL_PANEL_H_
#define PANELS_GUI_QX_INSTALL_PANEL_H_

#include <memory>
#include <string>

#include <gtk/gtk.h>

#include "archive/panel_record.h"
#include "framework/gui/graphical_panel.h"
#include "framework/unpack/progress_listener.h"
#include "panels/coalescing_task_queue.h"
#include "panels/install_progress_model.h"

namespace tarvenix {

// The installation page in the wizard: shown, it starts the unpacker on the
// frame's worker thread with itself as the progress listener. Two bars (the
// current pack, all packs) with their labels and the file being written;
// the state they show is InstallProgressModel's. Events arrive on the
// unpacking thread and reach the widgets through the UI thread's queue.
// Once the unpacking ended, Previous stays locked, the installer may close
// without asking, and Next leads on after a success.
class QXInstallPanel : public GraphicalPanel, public ProgressListener {
 public:
  // `context` must outlive the page.
  QXInstallPanel(InstallerContext& context, const PanelRecord& panel);
  ~QXInstallPanel() override;

  GtkWidget* Widget() override;
  void Activate() override;
  bool IsValidated() override { return model_->validated(); }

  void StartAction(const std::string& name, int pack_count) override;
  void NextStep(const std::string& pack_name, int pack_number, int entry_count) override;
  void Progress(int position, const std::string& path) override;
  void StopAction() override;
  void ProgressMessage(const std::string& message) override;
  void SetSubStepNo(int count) override;
  void RestartAction(const std::string& name, const std::string& overall_message,
                     const std::string& tip, int count) override;

 private:
  // Hands `change` to the UI thread; a replaceable one may give way to the
  // next replaceable one before it is drawn.
  void Queue(InstallProgressModel::UiTask change, bool replaceable = false);
  // Puts the model's state on the widgets.
  void Render();
  void RenderBar(GtkWidget* bar, const ProgressBarState& state);
  double TextWidth(const std::string& text);
  bool IsLastPage() const;

  InstallerContext& context_;
  PanelRecord panel_;
  std::unique_ptr<InstallProgressModel> model_;
  CoalescingTaskQueue queue_;

  GtkWidget* root_ = nullptr;
  GtkWidget* tip_label_ = nullptr;
  GtkWidget* operation_ = nullptr;
  GtkWidget* pack_bar_ = nullptr;
  GtkWidget* overall_label_ = nullptr;
  GtkWidget* overall_bar_ = nullptr;
  guint pulse_source_ = 0;
};

}  // namespace tarvenix

#endif  // PANELS_GUI_QX_INSTALL_PANEL_H_
