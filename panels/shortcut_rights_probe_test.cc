/*
 * Checks the probe for all-users shortcuts by recording which files it opens and unlinks.
 * RecordingFileSystem passes the calls on to a file system that can refuse opens, so a write
 * refusal can be tested even as root. The Linux cases compare the answer, the log line and the
 * folder's contents; the other systems must cause no open and no log line.
 */
#include "panels/shortcut_rights_probe.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"

namespace tarvenix {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The system's calls, the files opened and unlinked noted; with `refuse`
// every open fails with that error (a folder root may not write either).
class RecordingFileSystem : public FaultInjectingFileSystem {
 public:
  // A zero `refuse` moves the failure point to the largest count, which no test reaches; any other
  // value puts it at 0, so the first open already fails.
  explicit RecordingFileSystem(int refuse = 0)
      : FaultInjectingFileSystem(Op::kOpen, refuse != 0 ? 0 : std::numeric_limits<uint64_t>::max(),
                                 refuse) {}
  // Noted before the call is passed on, so a refused open is recorded as well.
  int Open(const std::string& path, int flags, mode_t mode) override {
    opened.push_back(path);
    return FaultInjectingFileSystem::Open(path, flags, mode);
  }
  int Unlink(const std::string& path) override {
    unlinked.push_back(path);
    return FaultInjectingFileSystem::Unlink(path);
  }
  std::vector<std::string> opened;
  std::vector<std::string> unlinked;
};

TEST(ShortcutRightsProbeTest, ProbesTheFolderOnLinuxAndLeavesNothingBehind) {
  test::TempDir tmp;
  const std::string folder = tmp.Path("applications");
  std::filesystem::create_directories(folder);
  // Shares the "shortcut" prefix with the probe file, so a cleanup that went by prefix would be
  // caught.
  test::WriteFile(folder + "/shortcut-of-someone.desktop", "kept");
  struct Case {
    const char* label;
    std::string folder;
    int refuse;
    bool writable;
  };
  const Case cases[] = {
      {"a folder this user may write", folder, 0, true},
      {"a folder this user may not write", folder, EACCES, false},
      {"no such folder", tmp.Path("missing"), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Logger logger;
    std::vector<std::string> log;
    logger.AddSink(LogLevel::kInfo,
                   [&](LogLevel, const std::string& line) { log.push_back(line); });
    RecordingFileSystem fs(c.refuse);
    EXPECT_EQ(
        ProbeAllUsersShortcuts(SystemProperties({{"os.name", "Linux"}}), logger, fs, c.folder),
        c.writable);
    EXPECT_THAT(log, ElementsAre(std::string("INFO: allUsers.setEnabled(), am I root?: ") +
                                 (c.writable ? "true" : "false")));
    // One open even on failure, as only a name already taken leads to another attempt. The
    // assertion is fatal because the lines below index the first entry.
    ASSERT_EQ(fs.opened.size(), 1u);
    const std::string name = std::filesystem::path(fs.opened[0]).filename();
    EXPECT_TRUE(name.starts_with("shortcut")) << name;
    EXPECT_EQ(std::filesystem::path(fs.opened[0]).parent_path(), c.folder);
    // What was made is removed at once; nothing else is touched.
    EXPECT_EQ(fs.unlinked, c.writable ? fs.opened : std::vector<std::string>{});
    EXPECT_THAT(test::Entries(folder), ElementsAre("shortcut-of-someone.desktop"));
  }
}

TEST(ShortcutRightsProbeTest, OtherSystemsProbeNothing) {
  for (const char* os : {"Windows 11", "Mac OS X"}) {
    SCOPED_TRACE(os);
    Logger logger;
    std::vector<std::string> log;
    // Listens at the finest level, so that a message below information level would show up too.
    logger.AddSink(LogLevel::kFinest,
                   [&](LogLevel, const std::string& line) { log.push_back(line); });
    RecordingFileSystem fs;
    // "/tmp" can usually be written, so the false answer comes from the system's name and not from
    // the folder.
    EXPECT_FALSE(ProbeAllUsersShortcuts(SystemProperties({{"os.name", os}}), logger, fs, "/tmp"));
    EXPECT_THAT(fs.opened, IsEmpty());
    EXPECT_THAT(log, IsEmpty());
  }
}

}  // namespace
}  // namespace tarvenix
