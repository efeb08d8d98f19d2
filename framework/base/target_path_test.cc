/*
 * Checks path resolution with two tables, one for catalogue targets and one for spellings of the
 * installation directory. The expected values are plain texts, so no directory named in them has
 * to exist.
 */
#include "framework/base/target_path.h"

#include <gtest/gtest.h>

#include "common/test_support.h"
#include "framework/base/start_directory.h"

namespace tarvenix {
namespace {

// Each row is resolved against the same three variables, which hold a path of two components, a
// parent step and an absolute path, so that substituted text goes through the same checks as
// literal text.
TEST(TargetPathTest, Resolution) {
  Variables variables;
  variables.Set("SUB", "plugins/ip");
  variables.Set("UP", "..");
  variables.Set("ABS", "/etc");
  struct Case {
    const char* target;
    const char* install_dir;
    const char* relative;  // null: refused
    const char* absolute;
  };
  // "$ABS" shows why empty components are dropped: "/etc" followed by "/passwd" gives
  // "/etc/passwd", whose leading empty component vanishes, leaving "etc/passwd" below "/opt/T".
  // The row with "/opt/$SUB" shows that a "$" in the installation directory is never substituted.
  // "$INSTALL_PATHx/y" fails because the prefix includes its slash.
  const Case cases[] = {
      {"$INSTALL_PATH/Tarvenix", "/opt/T", "Tarvenix", "/opt/T/Tarvenix"},
      {"$INSTALL_PATH/db//mcu/./a.xml", "/opt/T", "db/mcu/a.xml", "/opt/T/db/mcu/a.xml"},
      {"$INSTALL_PATH/$SUB/x.jar", "/opt/T", "plugins/ip/x.jar", "/opt/T/plugins/ip/x.jar"},
      {"$INSTALL_PATH/${SUB}/x.jar", "/opt/T", "plugins/ip/x.jar", "/opt/T/plugins/ip/x.jar"},
      {"$INSTALL_PATH/$ABS/passwd", "/opt/T", "etc/passwd", "/opt/T/etc/passwd"},
      {"$INSTALL_PATH/$UNKNOWN/x", "/opt/T", "$UNKNOWN/x", "/opt/T/$UNKNOWN/x"},
      {"$INSTALL_PATH/", "/opt/T", "", "/opt/T"},
      {"$INSTALL_PATH/a..b/..c", "/opt/T", "a..b/..c", "/opt/T/a..b/..c"},
      {"$INSTALL_PATH/x", "/", "x", "/x"},
      {"$INSTALL_PATH/x", "/opt/$SUB", "x", "/opt/$SUB/x"},
      {"$INSTALL_PATH/../x", "/opt/T", nullptr, nullptr},
      {"$INSTALL_PATH/a/../x", "/opt/T", nullptr, nullptr},
      {"$INSTALL_PATH/$UP/x", "/opt/T", nullptr, nullptr},
      {"$INSTALL_PATH/..", "/opt/T", nullptr, nullptr},
      {"/opt/T/x", "/opt/T", nullptr, nullptr},
      {"${INSTALL_PATH}/x", "/opt/T", nullptr, nullptr},
      {"$INSTALL_PATHx/y", "/opt/T", nullptr, nullptr},
      {"", "/opt/T", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    TargetPath target;
    std::string err;
    bool ok = ResolveTargetPath(c.target, c.install_dir, variables, &target, &err);
    // A refused row ends after its message is checked, since its null texts must not reach the
    // comparisons below.
    if (!c.relative) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(err, std::string(c.target) +
                         ": target is not inside the installation directory (installer "
                         "corrupted?)");
      continue;
    }
    ASSERT_TRUE(ok) << err;
    EXPECT_EQ(target.relative, c.relative);
    EXPECT_EQ(target.absolute, c.absolute);
  }
}

TEST(TargetPathTest, InstallDirNormalised) {
  EXPECT_EQ(NormalizeInstallDir("/opt/T/"), "/opt/T");
  EXPECT_EQ(NormalizeInstallDir("/opt/T//"), "/opt/T");
  EXPECT_EQ(NormalizeInstallDir("/"), "/");
  // Only the two ends are compared, because the middle depends on where the test is started.
  EXPECT_EQ(NormalizeInstallDir("rel").front(), '/');
  EXPECT_TRUE(NormalizeInstallDir("rel").ends_with("/rel"));
}

// One directory for every spelling: "." and ".." resolved after the path is
// made absolute against the user's start directory, whether or not the
// directories it passes through exist.
TEST(TargetPathTest, InstallDirResolvesDotsFromTheStartDirectory) {
  // StartDirectory() prefers this variable to the working directory, which gives the relative rows
  // fixed results.
  test::ScopedEnv start(kStartDirectoryEnv, "/home/u/start");
  // "./x/../../y" becomes "/home/u/start/./x/../../y": the first ".." drops "x", the second drops
  // "start", and "y" is added to "/home/u".
  const struct {
    const char* given;
    const char* normalised;
  } cases[] = {
      {"/home/u/data/missing/..", "/home/u/data"},
      {"/home/u/data/missing/../", "/home/u/data"},
      {"/home/u/./data/.", "/home/u/data"},
      {"/home/u/data/a/b/../../c", "/home/u/data/c"},
      {"/..", "/"},
      {"/../../etc/..", "/"},
      {"/opt/..T/.T./x..", "/opt/..T/.T./x.."},
      {"rel", "/home/u/start/rel"},
      {"rel/..", "/home/u/start"},
      {"../other", "/home/u/other"},
      {"./x/../../y", "/home/u/y"},
      {"", "/home/u/start"},
      {".", "/home/u/start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(NormalizeInstallDir(c.given), c.normalised);
  }
}

}  // namespace
}  // namespace tarvenix
