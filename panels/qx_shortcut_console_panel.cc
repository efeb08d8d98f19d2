#include "panels/qx_shortcut_console_panel.h"

namespace tarvenix {

void SkipShortcuts(const InstallData& data, Logger& logger) {
  if (data.properties.IsWindows()) {
    logger.Warning("No shortcuts are created: this installer has no Windows shortcut writer");
  }
}

bool QXShortcutConsolePanel::Run(InstallData& data, Console& /*console*/) {
  SkipShortcuts(data, *context_.logger);
  return true;
}

bool QXShortcutConsolePanel::RunWithProperties(
    InstallData& data, const std::map<std::string, std::string>& /*properties*/) {
  SkipShortcuts(data, *context_.logger);
  return true;
}

}  // namespace tarvenix
