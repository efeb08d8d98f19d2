#include "compiler/atomic_output_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "common/file_util.h"
#include "common/test_support.h"

namespace tarvenix {
namespace {

using test::TempDir;

size_t CountEntries(const std::string& dir) {
  size_t n = 0;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (struct dirent* e = ::readdir(d)) n += e->d_name[0] != '.' || e->d_name[1] > '.';
    ::closedir(d);
  }
  return n;
}

TEST(AtomicOutputFileTest, CommitMovesCompleteFileIntoPlace) {
  TempDir dir;
  std::string path = dir.Path("out.bin");
  std::string err;
  AtomicOutputFile out;
  ASSERT_TRUE(out.Open(path, &err)) << err;
  ASSERT_TRUE(WriteAll(out.fd(), "hello", 5));
  EXPECT_NE(::access(path.c_str(), F_OK), 0) << "visible before commit";
  ASSERT_TRUE(out.Commit(0755, &err)) << err;
  EXPECT_EQ(test::ReadFile(path), "hello");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(CountEntries(dir.path()), 1u);
}

TEST(AtomicOutputFileTest, AbandonedOutputLeavesOldFileAndNoTemporary) {
  TempDir dir;
  std::string path = dir.Path("out.bin");
  test::WriteFile(path, "old good file");
  std::string err;
  {
    AtomicOutputFile out;
    ASSERT_TRUE(out.Open(path, &err)) << err;
    ASSERT_TRUE(WriteAll(out.fd(), "half", 4));
    AtomicOutputFile moved = std::move(out);  // ownership of the temporary moves along
    EXPECT_EQ(CountEntries(dir.path()), 2u);
  }
  EXPECT_EQ(test::ReadFile(path), "old good file");
  EXPECT_EQ(CountEntries(dir.path()), 1u);
}

TEST(AtomicOutputFileTest, UnwritableDirectoryIsReported) {
  std::string err;
  AtomicOutputFile out;
  EXPECT_FALSE(out.Open("/nonexistent-dir/out.bin", &err));
  EXPECT_EQ(err,
            "/nonexistent-dir/out.bin: cannot create a temporary file beside it: No such file or "
            "directory");
}

}  // namespace
}  // namespace tarvenix
