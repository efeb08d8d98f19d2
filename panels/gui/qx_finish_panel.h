#ifndef PANELS_GUI_QX_FINISH_PANEL_H_
#define PANELS_GUI_QX_FINISH_PANEL_H_

#include <optional>
#include <string>

#include <gtk/gtk.h>

#include "archive/panel_record.h"
#include "framework/gui/graphical_panel.h"
#include "panels/finish_page.h"

namespace tarvenix {

// The finish page in the wizard. Shown, it locks Next and Previous, turns
// Quit into "Done", and lays out the result: after a success the message,
// where the uninstaller is (its path's font shrunk to fit the frame) and the
// button that saves an answer file; after a failure the failure message.
// Once the page is drawn FinishPage does the installation's closing work,
// input to the frame blocked meanwhile so that Done cannot end the run
// before the uninstaller's entries are registered.
class QXFinishPanel : public GraphicalPanel {
 public:
  // `context` and `state` (may be null) must outlive the page; `profile`
  // decides the closing work.
  QXFinishPanel(InstallerContext& context, const PanelRecord& panel,
                const InstallCheckerState* state, const ProductProfile& profile = kTarvenixProfile)
      : context_(context), page_(context, panel, state, profile) {}
  ~QXFinishPanel() override;

  GtkWidget* Widget() override;
  void Activate() override;

 private:
  void LayOutSuccess();
  void LayOutFailure();
  // FinishPage::CloseInstallation with its dialogs over the page.
  void CloseInstallation();
  void SaveAnswerFile();
  // A save dialog over the frame; the chosen path, or nullopt when
  // cancelled.
  std::optional<std::string> ChooseFile(const std::string& title, const std::string& dir,
                                        const std::string& name, bool xml_only);

  InstallerContext& context_;
  FinishPage page_;
  GtkWidget* root_ = nullptr;
  GtkWidget* rows_ = nullptr;
  GtkWidget* bottom_ = nullptr;
  GtkWidget* answer_button_ = nullptr;
  guint closing_source_ = 0;
};

}  // namespace tarvenix

#endif  // PANELS_GUI_QX_FINISH_PANEL_H_
