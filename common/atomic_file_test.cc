/*
 * Checks file replacement on the real file system and with a chosen call made to fail. The tests
 * look at the target's contents, its permission bits, the error text and the number of directory
 * entries, where a count of 1 shows that only the target is left. Failures are injected through
 * FaultInjectingFileSystem, whose counter decides which call of a replacement breaks.
 */
#include "common/atomic_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "common/file_util.h"
#include "common/test_support.h"

namespace tarvenix {
namespace {

using test::TempDir;
using Op = FaultInjectingFileSystem::Op;

// Leaves out only "." and "..": their second character is NUL or '.', neither above '.'. A hidden
// temporary such as ".out.bin.XXXXXX" has 'o' there and is counted. A directory that cannot be
// opened gives 0, which fails the callers' checks.
size_t CountEntries(const std::string& dir) {
  size_t n = 0;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (struct dirent* e = ::readdir(d)) n += e->d_name[0] != '.' || e->d_name[1] > '.';
    ::closedir(d);
  }
  return n;
}

mode_t ModeOf(const std::string& path) {
  // Zeroed so that a failed stat yields mode 0 rather than stray bits.
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(AtomicFileTest, CommitMovesCompleteFileIntoPlace) {
  TempDir dir;
  std::string path = dir.Path("out.bin");
  std::string err;
  AtomicFile out(RealFileSystem());
  ASSERT_TRUE(out.Open(path, &err, {.mode = 0755})) << err;
  ASSERT_TRUE(WriteAll(out.fd(), "hello", 5));
  EXPECT_NE(::access(path.c_str(), F_OK), 0) << "visible before commit";
  ASSERT_TRUE(out.Commit(&err)) << err;
  EXPECT_EQ(test::ReadFile(path), "hello");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(CountEntries(dir.path()), 1u);
}

TEST(AtomicFileTest, AbandonedOutputLeavesOldFileAndNoTemporary) {
  TempDir dir;
  std::string path = dir.Path("out.bin");
  test::WriteFile(path, "old good file");
  std::string err;
  {
    AtomicFile out(RealFileSystem());
    ASSERT_TRUE(out.Open(path, &err)) << err;
    ASSERT_TRUE(WriteAll(out.fd(), "half", 4));
    AtomicFile moved = std::move(out);  // ownership of the temporary moves along
    // The old target and the temporary. `moved` is destroyed before `out`, so it removes the
    // temporary and `out` must have nothing left to unlink.
    EXPECT_EQ(CountEntries(dir.path()), 2u);
  }
  EXPECT_EQ(test::ReadFile(path), "old good file");
  EXPECT_EQ(CountEntries(dir.path()), 1u);
}

TEST(AtomicFileTest, UnwritableDirectoryIsReported) {
  std::string err;
  AtomicFile out(RealFileSystem());
  // The missing directory gives ENOENT, not EEXIST, so Open stops at its first attempt and that
  // errno reaches the message.
  EXPECT_FALSE(out.Open("/nonexistent-dir/out.bin", &err));
  EXPECT_EQ(err,
            "/nonexistent-dir/out.bin: cannot create a temporary file beside it: No such file or "
            "directory");
}

TEST(AtomicFileTest, ReplacedFileKeepsItsPermissionBitsUnlessToldOtherwise) {
  TempDir dir;
  const std::string path = dir.Path("settings");
  std::string err;
  test::WriteFile(path, "old", 0640);
  ASSERT_TRUE(ReplaceFile(RealFileSystem(), path, "kept", &err)) << err;
  EXPECT_EQ(test::ReadFile(path), "kept");
  EXPECT_EQ(ModeOf(path), 0640u);

  // The umask belongs to the whole process, so it is pinned for the expected value, 0666 less 022
  // being 0644, and put back afterwards.
  const mode_t umask_was = ::umask(022);
  ASSERT_TRUE(ReplaceFile(RealFileSystem(), path, "new", &err, {.keep_mode = false})) << err;
  EXPECT_EQ(ModeOf(path), 0644u) << "created as a new file";
  ASSERT_TRUE(ReplaceFile(RealFileSystem(), dir.Path("fresh"), "x", &err)) << err;
  EXPECT_EQ(ModeOf(dir.Path("fresh")), 0644u);
  ::umask(umask_was);
}

TEST(AtomicFileTest, FixedTemporaryNameTakesOverALeftover) {
  TempDir dir;
  const std::string path = dir.Path("prefs.xml");
  std::string err;
  // Without the removal in Open this file would make the exclusive create fail with EEXIST.
  test::WriteFile(dir.Path("prefs.tmp"), "left by a crashed writer");
  AtomicFile out(RealFileSystem());
  ASSERT_TRUE(out.Open(path, &err, {.temp_name = "prefs.tmp"})) << err;
  EXPECT_EQ(out.temp_path(), dir.Path("prefs.tmp"));
  ASSERT_TRUE(out.Write("<map/>", &err)) << err;
  ASSERT_TRUE(out.Commit(&err)) << err;
  EXPECT_EQ(test::ReadFile(path), "<map/>");
  EXPECT_EQ(CountEntries(dir.path()), 1u);
}

// Each step of a replacement failing in turn: the old contents stay, no
// temporary is left, and the message names the target.
TEST(AtomicFileTest, EveryFailingStepKeepsTheOldFile) {
  // `after` is the number of calls of `op` let through before the failure, but for kWrite it is a
  // number of bytes.
  struct Case {
    const char* label;
    Op op;
    uint64_t after;
    int error;
  };
  // In the short-write case, 3 of the 20 new bytes are written ("new"); WriteAll then asks for the
  // other 17, finds no room and gets ENOSPC.
  const Case cases[] = {
      {"create", Op::kOpen, 0, EACCES},
      {"disk full at once", Op::kWrite, 0, ENOSPC},
      {"disk full midway (short write)", Op::kWrite, 3, ENOSPC},
      {"sync", Op::kFsync, 0, EIO},
      {"rename", Op::kRename, 0, EIO},
      {"removal of the fixed temporary's leftover", Op::kUnlink, 0, EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const std::string path = dir.Path("file");
    test::WriteFile(path, "old contents");
    FaultInjectingFileSystem fs(c.op, c.after, c.error);
    std::string err;
    // Only a fixed name makes Open call Unlink before creating the file; with a random name the
    // first Unlink would be the cleanup. EACCES is used there because Open accepts ENOENT.
    const AtomicFileOptions options{.temp_name = c.op == Op::kUnlink ? "file.tmp" : ""};
    EXPECT_FALSE(ReplaceFile(fs, path, "new contents, longer", &err, options));
    // Proves that the replacement failed from the injected error and not before reaching it.
    EXPECT_TRUE(fs.failed());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(err.rfind(path + ": ", 0), 0u) << err;
    EXPECT_NE(err.find(ErrnoText(c.error)), std::string::npos) << err;
    EXPECT_EQ(test::ReadFile(path), "old contents");
    EXPECT_EQ(CountEntries(dir.path()), 1u) << "temporary left";
  }
}

// Once the rename is done the new contents are in place even when the
// directory cannot be synced; the caller still learns of it.
TEST(AtomicFileTest, FailedDirectorySyncIsReportedAfterTheRename) {
  TempDir dir;
  const std::string path = dir.Path("file");
  // Sync 0 is the temporary's data and passes; sync 1 is the directory, after the rename.
  FaultInjectingFileSystem fs(Op::kFsync, 1, EIO);
  std::string err;
  EXPECT_FALSE(ReplaceFile(fs, path, "new", &err));
  EXPECT_EQ(err, dir.path() + ": cannot sync the directory after replacing " + path +
                     ": Input/output error");
  EXPECT_EQ(test::ReadFile(path), "new");
  EXPECT_EQ(CountEntries(dir.path()), 1u);
}

}  // namespace
}  // namespace tarvenix
