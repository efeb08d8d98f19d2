/*
 * Starts programs on a test's private desktop and waits for what they show. Processes get the
 * user's environment, then the desktop's, then the caller's changes. The waits poll snapshots of
 * the accessible tree, so each object they return describes the moment it was read and does not
 * follow later changes on the screen.
 */
#include "tests/wizard_driver.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "common/test_support.h"

namespace tarvenix::e2e {

std::unique_ptr<BackgroundProcess> StartOnDesktop(
    const InstallerUser& user, const XvfbSession& desktop, const std::vector<std::string>& argv,
    std::string* err, const std::map<std::string, std::optional<std::string>>& env) {
  test::ProcessOptions options;
  options.cwd = user.Scratch("");
  options.env = desktop.Env(user.Env());
  // Applied last, so that a caller can override even what the desktop sets, such as GDK_SCALE.
  for (const auto& [name, value] : env) options.env[name] = value;
  return BackgroundProcess::Start(argv, options, err);
}

std::unique_ptr<BackgroundProcess> StartWizard(const InstallerUser& user,
                                               const XvfbSession& desktop, std::string* err) {
  return StartOnDesktop(user, desktop, {test::DistPath("Tarvenix-6.18.1-installer")}, err);
}

std::string WaitForDialog(const XvfbSession& desktop, const std::string& title, std::string* text) {
  // The title is part of a regular expression here but is compared literally in WindowObjects
  // below, so it has to work as both.
  const std::string dialog = desktop.WaitForWindow("^" + title + "$");
  if (dialog.empty()) return "";
  // 300 rounds with 100 ms pauses give the label at least 30 seconds. If none comes, the window id
  // is still returned and `text` keeps its old value.
  for (int i = 0; i < 300; ++i) {
    for (const AccessibleObject& o : WindowObjects(desktop.AccessibleTree(), title)) {
      if (o.role == "label") {
        if (text != nullptr) *text = o.name;
        return dialog;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return dialog;
}

std::optional<AccessibleObject> FindAccessible(const std::vector<AccessibleObject>& tree,
                                               const std::string& role, const std::string& name) {
  auto it = std::find_if(tree.begin(), tree.end(), [&](const AccessibleObject& o) {
    return o.role == role && o.name == name;
  });
  if (it == tree.end()) return std::nullopt;
  return *it;
}

PageSeen WaitForPage(const XvfbSession& desktop, const std::string& heading,
                     const std::string& quit, std::chrono::milliseconds timeout) {
  PageSeen seen;
  seen.heading = desktop.WaitForAccessible("", "heading", heading, timeout);
  if (!seen.heading) return seen;
  // The three buttons come from one snapshot taken after the heading appeared, so their states
  // belong together. A button that is not found stays nullopt.
  const std::vector<AccessibleObject> tree = desktop.AccessibleTree();
  seen.previous = FindAccessible(tree, "push button", "Previous");
  seen.next = FindAccessible(tree, "push button", "Next");
  seen.quit = FindAccessible(tree, "push button", quit);
  return seen;
}

std::optional<AccessibleObject> WaitForSensitiveButton(const XvfbSession& desktop,
                                                       const std::string& name,
                                                       std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The tree is read afresh each round because `button` is only a copy of its state. The test at
  // the end ensures one look even with a zero timeout.
  do {
    std::optional<AccessibleObject> button =
        FindAccessible(desktop.AccessibleTree(), "push button", name);
    if (button && button->Has("sensitive")) return button;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

}  // namespace tarvenix::e2e
