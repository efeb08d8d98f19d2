// The graphical installer before its wizard: the questions and failures of
// the start are dialogs a user at a desktop sees and answers with the
// keyboard, through the launcher, the delivered runtime and the bootstrap, on
// a private desktop (tests/xvfb_session.h).

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/zip_reader.h"
#include "common/held_lock_test_support.h"
#include "common/scoped_fd.h"
#include "common/test_support.h"
#include "tests/installer_user.h"
#include "tests/wizard_driver.h"
#include "tests/xvfb_session.h"

namespace tarvenix::e2e {
namespace {

namespace fs = std::filesystem;
using test::Entries;
using test::ErrLines;
using test::Exists;
using test::ProcessResult;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kInstaller[] = "Tarvenix-6.18.1-installer";
// The frame's title.
constexpr char kFrameTitle[] = "Tarvenix";

// Another installer of the same user holding the lock file, as the engine
// records its holder.
ScopedFd HoldInstallerLock(const InstallerUser& user) {
  return test::HoldLockFile(user.tmp() + "/iz-Tarvenix.tmp",
                            std::to_string(::getpid()) + " installer\n");
}

// A live installer holds the lock: the question is a dialog of its own, with
// no frame behind it yet; its preselected answer, No, ends the run with
// status 0 and nothing done, whether it is chosen with Enter or the dialog is
// closed with Escape.
TEST(GraphicalStartTest, TheLockQuestionIsADialogBeforeTheFrame) {
  for (const char* key : {"Return", "Escape"}) {
    SCOPED_TRACE(key);
    std::string err;
    std::unique_ptr<XvfbSession> desktop = XvfbSession::Start({}, &err);
    ASSERT_TRUE(desktop) << err;
    InstallerUser user;
    ScopedFd lock = HoldInstallerLock(user);
    std::unique_ptr<BackgroundProcess> run =
        StartOnDesktop(user, *desktop, {test::DistPath(kInstaller)}, &err);
    ASSERT_TRUE(run) << err;
    const std::string title = "Installer already running";
    const std::string dialog = desktop->WaitForWindow("^" + title + "$");
    ASSERT_FALSE(dialog.empty()) << run->ErrSoFar();
    std::optional<AccessibleObject> no = desktop->WaitForAccessible("", "push button", "No");
    ASSERT_TRUE(no) << "no No button in the accessible tree";
    EXPECT_TRUE(no->Has("focused")) << "No is not preselected";
    const std::vector<AccessibleObject> tree = desktop->AccessibleTree();
    const std::vector<std::string> expected = {
        "dialog\t" + title, "icon\tWarning", "push button\tYes", "push button\tNo",
        "label\tAnother installer of Tarvenix seems to be running, or an earlier one did not end "
        "cleanly. Start this installer anyway?"};
    EXPECT_THAT(RolesAndNames(WindowObjects(tree, title)), ::testing::IsSupersetOf(expected));
    EXPECT_TRUE(
        desktop->WaitForWindow("^" + std::string(kFrameTitle), std::chrono::seconds(0)).empty())
        << "the frame shows before the question is answered";

    ASSERT_TRUE(desktop->Key(dialog, {key}));
    ProcessResult r = run->Wait(std::chrono::seconds(60));
    EXPECT_EQ(r.exit_code, 0) << Describe(r);
    EXPECT_THAT(ErrLines(r.err), IsEmpty()) << Describe(r);
    EXPECT_THAT(Entries(user.tmp()), ElementsAre("iz-Tarvenix.tmp")) << "only the other's lock";
    // The toolkit may keep its font cache under the home directory; nothing
    // of the installation may be there.
    EXPECT_FALSE(Exists(user.home() + "/.local")) << "installed";
    EXPECT_FALSE(Exists(user.home() + "/.java")) << "preferences recorded";
  }
}

// A start-up failure is told in an "Installation Error" box as well as on the
// error stream: a user who started the installer from a file manager sees no
// error stream. OK ends the run with status 1.
TEST(GraphicalStartTest, AStartUpFailureIsShownInAnErrorBox) {
  std::string err;
  std::unique_ptr<XvfbSession> desktop = XvfbSession::Start({}, &err);
  ASSERT_TRUE(desktop) << err;
  InstallerUser user;
  // An installer file whose installation records were damaged on the way:
  // the engine starts, its start-up cannot read them.
  fs::create_directories(user.Scratch("download"));
  const std::string installer = user.Scratch("download/" + std::string(kInstaller));
  fs::copy_file(test::DistPath(kInstaller), installer);
  fs::create_directory_symlink(test::DistPath("jre"), user.Scratch("download/jre"));
  {
    std::optional<ZipReader> zip = ZipReader::Open(installer, &err);
    ASSERT_TRUE(zip) << err;
    const ZipEntry* entry = zip->Find("resources/info");
    ASSERT_NE(entry, nullptr);
    std::fstream file(installer, std::ios::in | std::ios::out | std::ios::binary);
    const uint64_t header = zip->archive_start() + entry->local_header_offset;
    unsigned char fixed[30];
    file.seekg(static_cast<std::streamoff>(header));
    ASSERT_TRUE(file.read(reinterpret_cast<char*>(fixed), sizeof fixed));
    const uint64_t data = header + 30 + (fixed[26] | fixed[27] << 8) + (fixed[28] | fixed[29] << 8);
    const auto at = static_cast<std::streamoff>(data + entry->compressed_size / 2);
    file.seekg(at);
    char byte = 0;
    ASSERT_TRUE(file.get(byte));
    file.seekp(at);
    file.put(static_cast<char>(byte ^ 0x5a));
    ASSERT_TRUE(file.flush());
  }
  std::unique_ptr<BackgroundProcess> run = StartOnDesktop(user, *desktop, {installer}, &err);
  ASSERT_TRUE(run) << err;
  const std::string box = desktop->WaitForWindow("^Installation Error$");
  ASSERT_FALSE(box.empty()) << run->ErrSoFar();
  std::optional<AccessibleObject> ok = desktop->WaitForAccessible("", "push button", "OK");
  ASSERT_TRUE(ok);
  const std::vector<AccessibleObject> objects =
      WindowObjects(desktop->AccessibleTree(), "Installation Error");
  auto label = std::find_if(objects.begin(), objects.end(),
                            [](const AccessibleObject& o) { return o.role == "label"; });
  ASSERT_NE(label, objects.end());
  EXPECT_THAT(label->name, ::testing::HasSubstr("resources/info"));
  ASSERT_TRUE(desktop->Key(box, {"Return"}));
  ProcessResult r = run->Wait(std::chrono::seconds(60));
  EXPECT_EQ(r.exit_code, 1) << Describe(r);
  // The same words on the error stream, once.
  EXPECT_THAT(ErrLines(r.err), ElementsAre(label->name)) << Describe(r);
  EXPECT_FALSE(Exists(user.home() + "/.local")) << "nothing installed";
  EXPECT_THAT(Entries(user.tmp()), IsEmpty()) << "temporary files left";
}

}  // namespace
}  // namespace tarvenix::e2e
