// The private desktop that the graphical tests run on (tests/xvfb_session.h),
// tried on a small GTK 3 window of its own: if the harness finds the wrong
// window, types into the wrong place or reads sizes at the wrong scale, the
// installer's graphical tests would fail for reasons that are not the
// installer's.

#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/test_support.h"
#include "tests/xvfb_session.h"

namespace tarvenix::e2e {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// A fixed-size window with a heading, a field and a button that reports the
// field's text; Escape closes it.
constexpr char kWindowProgram[] = R"(
import sys
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk
window = Gtk.Window(title="Harness window")
window.set_default_size(320, 200)
window.set_resizable(False)
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
box.add(Gtk.Label(label="Heading text"))
entry = Gtk.Entry()
box.add(entry)
button = Gtk.Button(label="Report")
button.connect("clicked", lambda *_: print("reported " + entry.get_text(), flush=True))
box.add(button)
window.add(box)
def on_key(_, event):
    if event.keyval == Gdk.KEY_Escape:
        Gtk.main_quit()
window.connect("key-press-event", on_key)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
)";

TEST(XvfbSessionTest, InputSizesPicturesAndTheAccessibleTreeAtEachScale) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE("GDK_SCALE=" + std::to_string(scale));
    std::string err;
    std::unique_ptr<XvfbSession> desktop = XvfbSession::Start({scale}, &err);
    ASSERT_TRUE(desktop) << err;
    test::TempDir dir;
    test::WriteFile(dir.Path("window.py"), kWindowProgram);
    test::ProcessOptions options;
    options.env = desktop->Env();
    std::unique_ptr<BackgroundProcess> program =
        BackgroundProcess::Start({"/usr/bin/python3", dir.Path("window.py")}, options, &err);
    ASSERT_TRUE(program) << err;

    const std::string window = desktop->WaitForWindow("^Harness window$");
    ASSERT_FALSE(window.empty()) << program->ErrSoFar();
    EXPECT_EQ(desktop->WindowTitle(window), "Harness window");
    std::optional<WindowGeometry> geometry = desktop->Geometry(window);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, 320 * scale);
    EXPECT_EQ(geometry->height, 200 * scale);

    std::optional<AccessibleObject> button =
        desktop->WaitForAccessible("", "push button", "Report");
    ASSERT_TRUE(button) << "no button in the accessible tree";
    EXPECT_TRUE(button->Has("sensitive"));
    std::vector<std::string> roles_and_names;
    for (const AccessibleObject& object : desktop->AccessibleTree()) {
      roles_and_names.push_back(object.role + "\t" + object.name);
    }
    EXPECT_THAT(roles_and_names, Contains("frame\tHarness window"));
    EXPECT_THAT(roles_and_names, Contains("label\tHeading text"));
    // The button lies inside the window, on the screen's device pixels.
    EXPECT_GE(button->extents.x, geometry->x);
    EXPECT_LE(button->extents.x + button->extents.width, geometry->x + geometry->width);
    EXPECT_GE(button->extents.y, geometry->y);
    EXPECT_LE(button->extents.y + button->extents.height, geometry->y + geometry->height);

    // The field has the focus first: typed text lands there, a click on the
    // button reports it.
    ASSERT_TRUE(desktop->Type(window, "typed text"));
    ASSERT_TRUE(desktop->Click(*button));
    const std::string picture = dir.Path("screen.png");
    ASSERT_TRUE(desktop->Screenshot(picture));
    test::ProcessResult size = test::RunProcess({"identify", "-format", "%w x %h", picture});
    EXPECT_EQ(size.out, "2048 x 1536") << size.err;
    const std::string window_picture = dir.Path("window.png");
    ASSERT_TRUE(desktop->Screenshot(window_picture, window));
    size = test::RunProcess({"identify", "-format", "%w x %h", window_picture});
    EXPECT_EQ(size.out, std::to_string(320 * scale) + " x " + std::to_string(200 * scale));

    ASSERT_TRUE(desktop->Key(window, {"Escape"}));
    test::ProcessResult r = program->Wait(std::chrono::seconds(30));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("reported typed text\n"));
    EXPECT_TRUE(desktop->WaitForNoWindow("^Harness window$"));

    // Nothing of the desktop outlives it.
    const std::string display = desktop->display();
    desktop.reset();
    test::ProcessOptions on_display;
    on_display.env["DISPLAY"] = display;
    test::ProcessResult gone = test::RunProcess({"xdotool", "getmouselocation"}, on_display);
    EXPECT_NE(gone.exit_code, 0) << "the display " << display << " is still there";
  }
}

}  // namespace
}  // namespace tarvenix::e2e
