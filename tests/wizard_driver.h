#ifndef TESTS_WIZARD_DRIVER_H_
#define TESTS_WIZARD_DRIVER_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/installer_user.h"
#include "tests/xvfb_session.h"

namespace tarvenix::e2e {

// The installer's frame and its quit question, as their titles read.
inline constexpr char kFrameTitle[] = "^Tarvenix Installation Wizard ?$";
inline constexpr char kQuitTitle[] = "^Tarvenix 6.18.1$";

// build/dist/Tarvenix-6.18.1-installer started by `user` on `desktop`
// without a terminal, as a file manager starts it; null with *err when it
// cannot be started.
std::unique_ptr<BackgroundProcess> StartWizard(const InstallerUser& user,
                                               const XvfbSession& desktop, std::string* err);

// The first object of `tree` with `role` and `name`.
std::optional<AccessibleObject> FindAccessible(const std::vector<AccessibleObject>& tree,
                                               const std::string& role, const std::string& name);

// What a screen reader announces of a wizard page: its heading and the
// frame's three buttons, each with its state.
struct PageSeen {
  std::optional<AccessibleObject> heading;
  std::optional<AccessibleObject> previous;
  std::optional<AccessibleObject> next;
  std::optional<AccessibleObject> quit;
};

// Waits for the page headed `heading`, then reads the frame's buttons (Quit
// under the name `quit`, which the finish page renames).
PageSeen WaitForPage(const XvfbSession& desktop, const std::string& heading,
                     const std::string& quit = "Quit",
                     std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Waits until the button `name` can be pressed.
std::optional<AccessibleObject> WaitForSensitiveButton(
    const XvfbSession& desktop, const std::string& name,
    std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace tarvenix::e2e

#endif  // TESTS_WIZARD_DRIVER_H_
