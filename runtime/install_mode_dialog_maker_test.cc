/*
 * Tries the window factory against a table of system names, modes and maker settings, with a
 * scripted window in place of a real one. The maker is shared by the whole process, so each case
 * sets it anew before asking for a window.
 */
#include "runtime/install_mode_dialog_maker.h"

#include <gtest/gtest.h>

#include "runtime/runtime_test_support.h"

namespace tarvenix {
namespace {

// The single scripted answer lets the test recognise that a window came from this maker.
std::unique_ptr<InstallModeDialog> ScriptedWindow(const InstallData&) {
  return std::make_unique<test::ScriptedDialog>(
      std::vector<InstallModeDialog::Choice>{InstallModeDialog::Choice::kForMeOnly});
}

TEST(InstallModeDialogMakerTest, OnlyAGraphicalRunOnWindowsGetsTheModulesWindow) {
  // The first row meets all three conditions and gets a window; each other row breaks exactly one
  // of them.
  const struct {
    const char* os_name;
    InstallerMode mode;
    bool maker;
    bool window;
  } cases[] = {
      {"Windows 10", InstallerMode::kGraphical, true, true},
      {"Windows 10", InstallerMode::kGraphical, false, false},  // no graphical module
      {"Windows 10", InstallerMode::kConsole, true, false},
      {"Windows 10", InstallerMode::kAutomated, true, false},
      {"Linux", InstallerMode::kGraphical, true, false},
      {"Mac OS X", InstallerMode::kGraphical, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.os_name) + " " + std::to_string(static_cast<int>(c.mode)) +
                 (c.maker ? " with module" : " without module"));
    SetInstallModeDialogMaker(c.maker ? &ScriptedWindow : nullptr);
    InstallData data;
    data.mode = c.mode;
    data.properties.Set("os.name", c.os_name);
    std::unique_ptr<InstallModeDialog> window = MakeInstallModeDialog(data);
    EXPECT_EQ(window != nullptr, c.window);
    if (window) EXPECT_EQ(window->WaitForChoice(), InstallModeDialog::Choice::kForMeOnly);
  }
  // Left in place, the maker would carry over into later tests of the same process.
  SetInstallModeDialogMaker(nullptr);
}

}  // namespace
}  // namespace tarvenix
