/*
 * Starts GTK and offers it to the installer as a graphical front end. OpenGtkFrontend creates the
 * object only once the display has opened, so its prompt and style never exist without one. The
 * same prompt is passed to the wizard and to the uninstaller.
 */
#include "framework/gui/gtk_frontend.h"

#include <gtk/gtk.h>

#include <cstdlib>

#include "framework/gui/gtk_prompt.h"
#include "framework/gui/gtk_ui_style.h"
#include "framework/gui/gtk_uninstaller.h"
#include "framework/gui/wizard_run.h"

namespace tarvenix {
namespace {

class GtkFrontend : public GraphicalFrontend {
 public:
  Prompt& prompt() override { return prompt_; }
  UiStyle& ui_style() override { return ui_style_; }
  int RunWizard(InstallerContext& context, const PanelRegistry& pages,
                PageSequence& sequence) override {
    return RunGtkWizard(context, pages, sequence, prompt_);
  }
  std::unique_ptr<GraphicalUninstaller> OpenUninstaller() override {
    return std::make_unique<GtkUninstaller>(prompt_);
  }

 private:
  GtkPrompt prompt_;
  GtkUiStyle ui_style_;
};

// The display the toolkit tried, for the user's line.
std::string DisplayName() {
  if (const gchar* name = gdk_get_display_arg_name()) return name;
  for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset.
    if (value != nullptr && *value != '\0') return value;
  }
  return "(none named: DISPLAY and WAYLAND_DISPLAY are unset)";
}

}  // namespace

std::unique_ptr<GraphicalFrontend> OpenGtkFrontend(const HandOver& /*hand_over*/,
                                                   std::string* reason) {
  // Unlike gtk_init, this returns false instead of ending the process, so the caller gets a reason
  // it can report.
  if (!gtk_init_check(nullptr, nullptr)) {
    *reason = "cannot open display " + DisplayName();
    return nullptr;
  }
  return std::make_unique<GtkFrontend>();
}

}  // namespace tarvenix
