/*
 * Checks that file contents survive a write and a read unchanged, and that failed opens name the
 * path.
 */
#include "common/file_util.h"

#include <gtest/gtest.h>

#include "common/test_support.h"

namespace tarvenix {
namespace {

TEST(FileUtilTest, WriteThenReadKeepsEveryByte) {
  test::TempDir dir;
  // The length is given because the embedded NUL would otherwise end the string after "a".
  std::string data("a\0b\xff\n", 5);
  std::string err, back;
  ASSERT_TRUE(WriteStringToFile(dir.Path("f"), data, &err)) << err;
  ASSERT_TRUE(ReadFileToString(dir.Path("f"), &back, &err)) << err;
  EXPECT_EQ(back, data);
}

TEST(FileUtilTest, ErrorsNameTheFile) {
  std::string err, out;
  EXPECT_FALSE(ReadFileToString("/nonexistent/x", &out, &err));
  EXPECT_EQ(err, "/nonexistent/x: No such file or directory");
  EXPECT_FALSE(WriteStringToFile("/nonexistent/y", "z", &err));
  EXPECT_EQ(err, "/nonexistent/y: No such file or directory");
}

}  // namespace
}  // namespace tarvenix
