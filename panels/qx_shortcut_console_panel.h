#ifndef PANELS_QX_SHORTCUT_CONSOLE_PANEL_H_
#define PANELS_QX_SHORTCUT_CONSOLE_PANEL_H_

#include <map>
#include <string>

#include "framework/install/installer_context.h"
#include "framework/install/panel_forms.h"

namespace tarvenix {

// The shortcut page on the console. Off Windows it succeeds at once without
// a word: the Linux menu entry comes from the payload's desktop-entry script.
// This build has no Windows shortcut writer; there the page logs a warning
// that no shortcut is made and goes on. It records nothing in the answer
// file.
class QXShortcutConsolePanel : public ConsolePanel {
 public:
  // `context` must outlive the page.
  explicit QXShortcutConsolePanel(InstallerContext& context) : context_(context) {}

  bool Run(InstallData& data, Console& console) override;
  bool RunWithProperties(InstallData& data,
                         const std::map<std::string, std::string>& properties) override;

 private:
  InstallerContext& context_;
};

// Shared by the shortcut page's forms: the warning on Windows, nothing else.
void SkipShortcuts(const InstallData& data, Logger& logger);

}  // namespace tarvenix

#endif  // PANELS_QX_SHORTCUT_CONSOLE_PANEL_H_
