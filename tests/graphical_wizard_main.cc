// The graphical wizard as a user at a desktop meets it, through the launcher,
// the delivered runtime and the bootstrap, on a private desktop
// (tests/xvfb_session.h): real key presses and clicks, the accessible tree a
// screen reader reads, the frame's size at the desktop's scale.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "tests/installer_user.h"
#include "tests/wizard_driver.h"
#include "tests/xvfb_session.h"

namespace tarvenix::e2e {
namespace {

using test::Entries;
using test::ErrLines;
using test::Exists;
using test::ProcessResult;
using ::testing::IsEmpty;

constexpr char kQuitQuestion[] = "Are you sure you want to cancel installation?";

// Before anything is installed, leaving asks first, whether the user presses
// Escape or clicks Quit: No keeps the wizard where it was, Yes ends it with
// status 0 and nothing installed.
TEST(GraphicalWizardTest, QuitIsConfirmedBeforeTheInstallation) {
  struct Case {
    const char* label;
    bool click;  // the Quit button with the mouse, else Escape
  };
  for (const Case& c : {Case{"Escape", false}, Case{"the Quit button", true}}) {
    SCOPED_TRACE(c.label);
    std::string err;
    std::unique_ptr<XvfbSession> desktop = XvfbSession::Start({}, &err);
    ASSERT_TRUE(desktop) << err;
    InstallerUser user;
    std::unique_ptr<BackgroundProcess> run = StartWizard(user, *desktop, &err);
    ASSERT_TRUE(run) << err;
    const std::string frame = desktop->WaitForWindow(kFrameTitle);
    ASSERT_FALSE(frame.empty()) << run->ErrSoFar();
    PageSeen welcome = WaitForPage(*desktop, "Welcome to the Installation of Tarvenix 6.18.1");
    ASSERT_TRUE(welcome.heading && welcome.quit) << run->ErrSoFar();

    auto ask = [&] {
      if (c.click) return desktop->Click(*welcome.quit);
      return desktop->Key(frame, {"Escape"});
    };
    // No, the preselected answer, with Enter.
    ASSERT_TRUE(ask());
    std::string dialog = desktop->WaitForWindow(kQuitTitle);
    ASSERT_FALSE(dialog.empty()) << "no question";
    std::optional<AccessibleObject> question =
        desktop->WaitForAccessible("", "label", kQuitQuestion);
    EXPECT_TRUE(question);
    std::optional<AccessibleObject> no = desktop->WaitForAccessible("", "push button", "No");
    ASSERT_TRUE(no);
    EXPECT_TRUE(no->Has("is default"));
    ASSERT_TRUE(desktop->Key(dialog, {"Return"}));
    EXPECT_TRUE(desktop->WaitForNoWindow(kQuitTitle));
    EXPECT_TRUE(WaitForPage(*desktop, "Welcome to the Installation of Tarvenix 6.18.1").heading)
        << "the wizard left its page";
    EXPECT_EQ(run->Wait(std::chrono::seconds(0)).exit_code, -1) << "the wizard ended on No";

    // Yes, with the mouse.
    ASSERT_TRUE(ask());
    dialog = desktop->WaitForWindow(kQuitTitle);
    ASSERT_FALSE(dialog.empty()) << "no question the second time";
    std::optional<AccessibleObject> yes = desktop->WaitForAccessible("", "push button", "Yes");
    ASSERT_TRUE(yes);
    ASSERT_TRUE(desktop->Click(*yes));
    ProcessResult r = run->Wait(std::chrono::seconds(60));
    EXPECT_EQ(r.exit_code, 0) << Describe(r);
    EXPECT_THAT(ErrLines(r.err), IsEmpty()) << Describe(r);
    EXPECT_TRUE(desktop->WaitForNoWindow(kFrameTitle, std::chrono::seconds(0)));
    EXPECT_FALSE(Exists(user.MenuEntryPath()));
    EXPECT_THAT(Entries(user.tmp()), IsEmpty()) << "the lock file or the engine left";
  }
}

// At GDK_SCALE=2 the 640 x 480 frame covers 1280 x 960 device pixels. A
// screen reader finds each page's heading and the Previous / Next / Quit
// buttons by role and name, and the keyboard alone goes through the pages:
// Enter for Next, Space for the licence's check box, which Next waits for.
TEST(GraphicalWizardTest, PagesByKeyboardAndScreenReaderAtScaleTwo) {
  std::string err;
  std::unique_ptr<XvfbSession> desktop = XvfbSession::Start({2}, &err);
  ASSERT_TRUE(desktop) << err;
  InstallerUser user;
  std::unique_ptr<BackgroundProcess> run = StartWizard(user, *desktop, &err);
  ASSERT_TRUE(run) << err;
  const std::string frame = desktop->WaitForWindow(kFrameTitle);
  ASSERT_FALSE(frame.empty()) << run->ErrSoFar();
  std::optional<WindowGeometry> size = desktop->Geometry(frame);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 1280);
  EXPECT_EQ(size->height, 960);

  struct Page {
    std::string heading;
    std::vector<std::string> keys;  // after the page shows; the last one leaves it
    bool previous;                  // Previous usable
  };
  const Page pages[] = {
      {"Welcome to the Installation of Tarvenix 6.18.1", {"Return"}, false},
      {"Tarvenix License agreement", {"space", "Return"}, true},
      {"BV Privacy and Terms of Use", {}, true},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.heading);
    PageSeen seen = WaitForPage(*desktop, page.heading);
    ASSERT_TRUE(seen.heading) << "no heading\n" << run->ErrSoFar();
    ASSERT_TRUE(seen.previous && seen.next && seen.quit) << "a button has no name";
    EXPECT_EQ(seen.previous->Has("sensitive"), page.previous);
    EXPECT_TRUE(seen.quit->Has("sensitive"));
    // The heading and the buttons lie inside the frame's device pixels.
    for (const AccessibleObject* o : {&*seen.heading, &*seen.next, &*seen.quit}) {
      EXPECT_GE(o->extents.x, size->x) << o->name;
      EXPECT_LE(o->extents.x + o->extents.width, size->x + size->width) << o->name;
      EXPECT_LE(o->extents.y + o->extents.height, size->y + size->height) << o->name;
    }
    if (page.keys.size() > 1) {
      // The licence: Next waits for the check box, which has the focus.
      EXPECT_FALSE(seen.next->Has("sensitive")) << "Next before the licence is accepted";
    }
    for (const std::string& key : page.keys) ASSERT_TRUE(desktop->Key(frame, {key}));
  }
  ASSERT_TRUE(desktop->Key(frame, {"Escape"}));
  const std::string dialog = desktop->WaitForWindow(kQuitTitle);
  ASSERT_FALSE(dialog.empty());
  ASSERT_TRUE(desktop->Key(dialog, {"alt+y"}));
  ProcessResult r = run->Wait(std::chrono::seconds(60));
  EXPECT_EQ(r.exit_code, 0) << Describe(r);
}

}  // namespace
}  // namespace tarvenix::e2e
