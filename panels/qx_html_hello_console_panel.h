#ifndef PANELS_QX_HTML_HELLO_CONSOLE_PANEL_H_
#define PANELS_QX_HTML_HELLO_CONSOLE_PANEL_H_

#include <optional>
#include <string>

#include "archive/panel_record.h"
#include "framework/base/system_properties.h"
#include "framework/install/installer_context.h"
#include "panels/dialogue_console_panel.h"

namespace tarvenix {

// What the console welcome page prints when the running Java runtime will
// not do (older than the runtime checks accept, or 32-bit), or nullopt when
// it will. The texts name the JDK on macOS and the JRE elsewhere.
std::optional<std::string> WelcomeRuntimeRefusal(const SystemProperties& properties);

// The greeting: resource "InfoPanel.info" as UTF-8 ("Error : could not load
// the info text !" when it cannot be read), "${APP_VER}" replaced by APP_VER,
// then every installer variable replaced.
std::string WelcomeText(const InstallData& data);

// The welcome page on the console: the runtime checks, then the heading, the
// greeting and "Press 1 to continue, 2 to quit, 3 to redisplay". 3 runs the
// page again from the checks; 2 and the end of input quit ("Quit pressed",
// exit status 0); 1 prints "InfoPanel.info" and goes on. A refused runtime
// ends the installation as failed. From a properties file it does nothing.
class QXHTMLHelloConsolePanel : public DialogueConsolePanel {
 public:
  // `context` must outlive the page.
  QXHTMLHelloConsolePanel(InstallerContext& context, const PanelRecord& panel)
      : context_(context), panel_(panel) {}

  bool Run(InstallData& data, Console& console) override;

 private:
  InstallerContext& context_;
  PanelRecord panel_;
};

}  // namespace tarvenix

#endif  // PANELS_QX_HTML_HELLO_CONSOLE_PANEL_H_
