#ifndef FRAMEWORK_GUI_GRAPHICAL_PANEL_H_
#define FRAMEWORK_GUI_GRAPHICAL_PANEL_H_

#include <gtk/gtk.h>

#include "framework/gui/wizard_frame.h"
#include "framework/install/installer_context.h"
#include "framework/install/panel_forms.h"

namespace pugi {
class xml_node;
}

namespace tarvenix {

// A graphical page: a thin GTK view over the page's plain decision class
// (which the console form shares where the two decide the same thing). The
// wizard builds every page once, before the first is shown, then:
//   Activate on each showing; on Next IsValidated, then SaveData and the
//   page's answer-file element; on Previous SaveData without validation.
// The wizard owns the widget once Widget() has handed it out.
class GraphicalPanel : public GraphicalForm {
 public:
  // The frame exists before any page is built and outlives every page.
  void Attach(WizardFrame* frame) { frame_ = frame; }

  // The page's content, built on first call.
  virtual GtkWidget* Widget() = 0;
  virtual void Activate() {}
  virtual bool IsValidated() { return true; }
  virtual void SaveData() {}
  virtual void CreateInstallationRecord(InstallData& /*data*/, pugi::xml_node& /*panel_root*/) {}

 protected:
  WizardFrame& frame() { return *frame_; }

 private:
  WizardFrame* frame_ = nullptr;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_GUI_GRAPHICAL_PANEL_H_
