/*
 * Runs IsAdmin with chosen system properties, environment and clock, so the Windows branch works
 * on real directories in a temporary tree.
 */
#include "runtime/admin_checker.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "common/test_support.h"

namespace tarvenix {
namespace {

TEST(AdminCheckerTest, AlwaysYesOffWindows) {
  int env_lookups = 0;
  auto env = [&](const std::string&) -> std::optional<std::string> {
    ++env_lookups;
    // A probe under this path would fail, so a yes has to come from the check of the system's
    // name.
    return "/nonexistent";
  };
  for (const char* os : {"Linux", "Mac OS X", "SunOS", ""}) {
    SystemProperties props({{"os.name", os}});
    EXPECT_TRUE(AdminChecker(props, env).IsAdmin()) << os;
  }
  EXPECT_EQ(env_lookups, 0) << "nothing is probed off Windows";
}

TEST(AdminCheckerTest, WindowsProbesTheProgramDirectory) {
  test::TempDir dir;
  std::string writable = dir.Path("Program Files");
  std::string read_only = dir.Path("Locked");
  ASSERT_EQ(::mkdir(writable.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(read_only.c_str(), 0555), 0);
  bool root = ::geteuid() == 0;
  struct Case {
    std::optional<std::string> program_files;
    bool admin;
  };
  // The first two cases lead to the same probe path, with the slash added or already there. They
  // also share the clock value, so the second passes only if the first removed its directory:
  // mkdir refuses an existing name.
  const Case cases[] = {
      {writable, true},
      {writable + "/", true},
      {read_only, root},  // root writes anywhere
      {dir.Path("missing"), false},
      {std::nullopt, false},
      {"", false},
  };
  SystemProperties props({{"os.name", "Windows 10"}});
  for (const Case& c : cases) {
    AdminChecker checker(
        props,
        [&](const std::string& name) -> std::optional<std::string> {
          EXPECT_EQ(name, "ProgramFiles");
          return c.program_files;
        },
        [] { return int64_t{123456789}; });
    EXPECT_EQ(checker.IsAdmin(), c.admin) << c.program_files.value_or("(unset)");
  }
  struct stat st;
  EXPECT_NE(::stat((writable + "/BVAdminVerif_123456789").c_str(), &st), 0)
      << "the probe directory is removed again";
}

}  // namespace
}  // namespace tarvenix
