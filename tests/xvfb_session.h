#ifndef TESTS_XVFB_SESSION_H_
#define TESTS_XVFB_SESSION_H_

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/test_support.h"

namespace tarvenix::e2e {

struct WindowGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// One object of an application's accessible tree, as a screen reader finds
// it: its role ("push button", "label"...), its name, where it is on the
// screen (device pixels) and its states ("sensitive", "focused"...).
struct AccessibleObject {
  std::string role;
  std::string name;
  WindowGeometry extents;
  std::vector<std::string> states;

  bool Has(const std::string& state) const;
};

// The named objects of `tree`, as "role<TAB>name" lines.
std::vector<std::string> RolesAndNames(const std::vector<AccessibleObject>& tree);
// The subtree of the first frame or dialog of `tree` titled `title`.
std::vector<AccessibleObject> WindowObjects(const std::vector<AccessibleObject>& tree,
                                            const std::string& title);

// A private desktop for one graphical test: a virtual X server on a display
// that nobody else uses (Xvfb picks a free one and tells it through
// -displayfd), a session bus of its own on which the accessibility bus starts
// on demand, and the user's hands: xdotool for real input events, ImageMagick
// for pictures, and the AT-SPI tree read the way a screen reader reads it
// (tests/atspi_tree.py). Everything it started ends with it.
class XvfbSession {
 public:
  struct Options {
    // GDK_SCALE of the programs started on it: 2 doubles every logical pixel.
    int scale = 1;
  };

  static std::unique_ptr<XvfbSession> Start(const Options& options, std::string* err);
  ~XvfbSession();
  XvfbSession(const XvfbSession&) = delete;
  XvfbSession& operator=(const XvfbSession&) = delete;

  const std::string& display() const { return display_; }
  int scale() const { return scale_; }
  // `env` with what a program on this desktop needs: the display, the
  // session bus, the scale.
  std::map<std::string, std::optional<std::string>> Env(
      std::map<std::string, std::optional<std::string>> env = {}) const;

  // The first visible window whose title matches `title` (a regular
  // expression, as xdotool takes it); empty when none comes within `timeout`.
  std::string WaitForWindow(const std::string& title,
                            std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
  // Whether no visible window matches `title` any more within `timeout`.
  bool WaitForNoWindow(const std::string& title,
                       std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  std::string WindowTitle(const std::string& window) const;
  std::optional<WindowGeometry> Geometry(const std::string& window) const;

  // Gives `window` the keyboard focus, then presses each of `keys` in turn
  // (xdotool's names: "Tab", "Return", "space", "Escape", "alt+n").
  bool Key(const std::string& window, const std::vector<std::string>& keys) const;
  // Gives `window` the keyboard focus and types `text`.
  bool Type(const std::string& window, const std::string& text) const;
  // Moves the pointer to (x, y) of the screen, in device pixels, and clicks
  // the first button there.
  bool Click(int x, int y) const;
  // Clicks the middle of an accessible object.
  bool Click(const AccessibleObject& object) const;

  // A PNG of `window`, or of the whole screen when it is empty.
  bool Screenshot(const std::string& path, const std::string& window = "") const;

  // The accessible objects of the applications named `app` (every
  // application when empty), depth first; empty when the tree cannot be
  // read.
  std::vector<AccessibleObject> AccessibleTree(const std::string& app = "") const;
  // The first object of that tree with `role` and `name`, waiting up to
  // `timeout` for it to appear.
  std::optional<AccessibleObject> WaitForAccessible(
      const std::string& app, const std::string& role, const std::string& name,
      std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

  // Runs a program on this desktop (xdotool and the like).
  test::ProcessResult Run(const std::vector<std::string>& argv) const;

 private:
  XvfbSession() = default;

  std::string display_;
  std::string bus_address_;
  int scale_ = 1;
  pid_t xvfb_ = -1;
  pid_t bus_ = -1;
};

// A program started in the background, its output collected while it runs,
// as a graphical installer runs while the test drives its window.
class BackgroundProcess {
 public:
  static std::unique_ptr<BackgroundProcess> Start(const std::vector<std::string>& argv,
                                                  const test::ProcessOptions& options,
                                                  std::string* err);
  // Kills the program when it still runs.
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Waits for the end: its status and output; exit_code -1 when `timeout`
  // passed first (the program then still runs).
  test::ProcessResult Wait(std::chrono::seconds timeout = std::chrono::seconds(300));
  // What it wrote to standard error so far.
  std::string ErrSoFar() const;

 private:
  BackgroundProcess() = default;

  pid_t pid_ = -1;
  std::optional<int> status_;
  mutable std::mutex mutex_;
  std::string out_;
  std::string err_;
  std::thread out_reader_;
  std::thread err_reader_;
};

}  // namespace tarvenix::e2e

#endif  // TESTS_XVFB_SESSION_H_
