#ifndef PANELS_QX_SHORTCUT_CONSOLE_PANEL_H_
#define PANELS_QX_SHORTCUT_CONSOLE_PANEL_H_

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "framework/install/installer_context.h"
#include "framework/install/panel_forms.h"
#include "panels/windows_shortcuts.h"

namespace tarvenix {

// The shortcut page on the console. Off Windows it succeeds at once without
// a word: the Linux menu entry comes from the payload's desktop-entry script.
// On Windows, given the shell's shortcut service, it asks which shortcuts to
// make (start menu, desktop, start-up, for whom, in which program group),
// makes them at once and records the choice in the answer file; without
// the service it logs a warning that no shortcut is made and goes on.
class QXShortcutConsolePanel : public ConsolePanel {
 public:
  // `context` and `service` (may be null: none on this system) must outlive
  // the page.
  explicit QXShortcutConsolePanel(InstallerContext& context,
                                  WindowsShortcutService* service = nullptr)
      : context_(context), service_(service) {}

  bool Run(InstallData& data, Console& console) override;
  bool RunWithProperties(InstallData& data,
                         const std::map<std::string, std::string>& properties) override;
  void CreateInstallationRecord(InstallData& data, pugi::xml_node& panel_root) override;

 private:
  // The questions; false when the input ended.
  bool AskChoices(const InstallData& data, Console& console);

  InstallerContext& context_;
  WindowsShortcutService* service_;
  std::unique_ptr<WindowsShortcuts> shortcuts_;
};

// Shared by the shortcut page's forms: the warning on Windows, nothing else.
void SkipShortcuts(const InstallData& data, Logger& logger);

// Asks `question` followed by " [Y/n]" (or " [y/N]") until the answer is
// y, yes, n, no (any case) or empty, which takes `preset`. nullopt when the
// input ends.
std::optional<bool> AskYesNo(Console& console, const std::string& question, bool preset);

}  // namespace tarvenix

#endif  // PANELS_QX_SHORTCUT_CONSOLE_PANEL_H_
