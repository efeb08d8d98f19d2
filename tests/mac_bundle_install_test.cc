// The installation-path page's macOS rules through the real engine: the
// runtime properties name macOS, the properties file names a bundle.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "tests/engine_command.h"
#include "tests/installed_tree.h"
#include "tests/installer_user.h"

namespace tarvenix::e2e {
namespace {

// The engine as the bootstrap starts it on a Mac, installing from
// `properties_file`.
test::ProcessResult InstallOnMac(const InstallerUser& user, const std::string& properties_file) {
  const std::vector<std::string> argv = EngineCommand(
      user, {.os_name = "Mac OS X", .os_arch = "aarch64"}, {"-options", properties_file});
  test::ProcessOptions options;
  options.cwd = test::DistPath("");
  options.env = user.Env();
  return test::RunProcess(argv, options);
}

TEST(MacBundleInstallTest, InstallsIntoTheBundleAndReplacesItWhole) {
  InstallerUser user;
  const std::string bundle = user.Scratch("Applications/Tarvenix.app");
  const std::string resources = bundle + "/Contents/Resources";
  const std::string first = user.Scratch("first.properties");
  test::WriteFile(first, "INSTALL_PATH=" + bundle + "\n");
  test::ProcessResult r = InstallOnMac(user, first);
  ASSERT_EQ(r.exit_code, 0) << test::Describe(r);
  ASSERT_TRUE(std::filesystem::exists(resources + "/plugins/filemanager.jar"));

  // Something of the user's in the bundle, and templates of their own.
  test::WriteFile(bundle + "/Contents/notes.txt", "mine");
  test::WriteFile(resources + "/db/extra_templates/mine.xml", "<t/>");
  const std::string second = user.Scratch("second.properties");
  test::WriteFile(second, "INSTALL_PATH=" + resources + "\n");
  r = InstallOnMac(user, second);
  ASSERT_EQ(r.exit_code, 0) << test::Describe(r);
  EXPECT_FALSE(std::filesystem::exists(bundle + "/Contents/notes.txt"));
  EXPECT_EQ(test::ReadFile(resources + "/db/extra_templates/mine.xml"), "<t/>");
  EXPECT_TRUE(std::filesystem::exists(resources + "/plugins/filemanager.jar"));
  EXPECT_FALSE(std::filesystem::exists(resources + "/Contents"));
}

}  // namespace
}  // namespace tarvenix::e2e
