#ifndef PANELS_QX_ANALYTICS_CONSOLE_PANEL_H_
#define PANELS_QX_ANALYTICS_CONSOLE_PANEL_H_

#include <string>

#include "framework/install/installer_context.h"
#include "panels/dialogue_console_panel.h"

namespace tarvenix {

// The privacy and consent page on the console. It shows the confirmation
// with both addresses and asks "Press Enter to continue, X to exit": "x" or
// "X", and the end of input, end the installation as failed; any other line,
// the empty one too, goes on. Then the notice and "Press anything to
// continue", which waits for one byte (not a line) or the end of input; then
// "Analytics service enabled", AnalyticsCheckboxEnabled = "ENABLED" and
// TARVENIXANALYTICSLICENCE = true in the user's preferences (a store failure
// is logged as a warning and the page still goes on). From a properties file
// it does nothing.
class QXAnalyticsConsolePanel : public DialogueConsolePanel {
 public:
  // `context` must outlive the page.
  explicit QXAnalyticsConsolePanel(InstallerContext& context) : context_(context) {}

  bool Run(InstallData& data, Console& console) override;

 private:
  InstallerContext& context_;
};

}  // namespace tarvenix

#endif  // PANELS_QX_ANALYTICS_CONSOLE_PANEL_H_
