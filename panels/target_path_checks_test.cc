/*
 * Checks the write test and the Windows path syntax without changing permissions or needing
 * Windows: a recording callback replaces the access() test, and the os.name property chooses the
 * system.
 */
#include "panels/target_path_checks.h"

#include <gtest/gtest.h>

#include "panels/target_page_test_support.h"

namespace tarvenix {
namespace {

TEST(TargetPathChecksTest, WritabilityIsDecidedByTheNearestExistingAncestor) {
  test::TempDir tmp;
  test::MakeTree(tmp.Path("locked"), {"file"});
  InstallData data;
  std::vector<std::string> asked;
  TargetPathChecks checks(data, [&](const std::string& dir) {
    asked.push_back(dir);
    // The file is refused by name as well, because stat succeeds on it and it is asked about
    // itself; "free" is never created, so "free/a" climbs two levels to the temporary directory.
    return dir != tmp.Path("locked") && dir != tmp.Path("locked/file");
  });
  struct Case {
    std::string path;
    std::string asked;
    bool writable;
  } cases[] = {
      {tmp.Path("locked/a/b/c"), tmp.Path("locked"), false},
      {tmp.Path("locked/file"), tmp.Path("locked/file"), false},
      {tmp.Path("locked/"), tmp.Path("locked"), false},
      {tmp.Path("free/a"), tmp.path(), true},
      {"/", "/", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    asked.clear();
    EXPECT_EQ(checks.IsWritable(c.path), c.writable);
    // Comparing the whole list also proves that the callback is asked once, about the final
    // ancestor, and not at each level climbed.
    EXPECT_EQ(asked, std::vector<std::string>{c.asked});
  }
}

TEST(TargetPathChecksTest, DirectorySyntaxMattersOnWindowsOnly) {
  struct Case {
    std::string os;
    std::string path;
    bool valid;
  } cases[] = {
      {"Linux", "/any<thing>|?*", true},    {"Linux", "relative", true},
      {"Windows 11", "C:\\Tarvenix", true}, {"Windows 11", "\\\\server\\share\\x", true},
      {"Windows 11", "Tarvenix", false},    {"Windows 11", "C:\\a?b", false},
      {"Windows 11", "C:\\a:b", false},     {"Windows 11", "1:\\x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.os + " " + c.path);
    InstallData data;
    data.properties.Set("os.name", c.os);
    EXPECT_EQ(TargetPathChecks(data).IsValidDirectoryPath(c.path), c.valid);
  }
}

}  // namespace
}  // namespace tarvenix
