#ifndef TESTS_WIZARD_DRIVER_H_
#define TESTS_WIZARD_DRIVER_H_

#include <map>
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

// `argv` started by `user` on `desktop` from the user's scratch directory
// without a terminal, as a file manager or a menu starts a program; `env`
// changes the user's environment further (nullopt: unset). Null with *err
// when it cannot be started.
std::unique_ptr<BackgroundProcess> StartOnDesktop(
    const InstallerUser& user, const XvfbSession& desktop, const std::vector<std::string>& argv,
    std::string* err, const std::map<std::string, std::optional<std::string>>& env = {});

// build/dist/Tarvenix-6.18.1-installer started by StartOnDesktop.
std::unique_ptr<BackgroundProcess> StartWizard(const InstallerUser& user,
                                               const XvfbSession& desktop, std::string* err);

// Waits for the dialog titled `title` and for its first label, whose text
// goes to `text` (when not null): the accessible tree fills in after the
// window is mapped. The dialog's window id, or "" when none showed.
std::string WaitForDialog(const XvfbSession& desktop, const std::string& title, std::string* text);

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
