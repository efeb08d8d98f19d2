// The installation-path page's macOS rules through the real engine: the
// runtime properties name macOS, the properties file names a bundle.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "tests/installed_tree.h"
#include "tests/installer_user.h"

namespace tarvenix::e2e {
namespace {

std::string RuntimeVersion() {
  for (const std::string& line : FileLines(test::DistPath("jre/release"))) {
    if (line.starts_with("JAVA_VERSION=\"")) return line.substr(14, line.size() - 15);
  }
  return "";
}

// The engine as the bootstrap starts it on a Mac, installing from
// `properties_file`; a real runtime refuses to start processes under a
// foreign "os.name", so the runtime is left out.
test::ProcessResult InstallOnMac(const InstallerUser& user, const std::string& properties_file) {
  std::vector<std::string> argv = {test::BinPath("tarvenix-engine"),
                                   "--mode",
                                   "install",
                                   "--archive",
                                   test::DistPath("Tarvenix-6.18.1-installer"),
                                   "--java-home",
                                   test::DistPath("jre")};
  for (const std::string& property :
       {"java.version=" + RuntimeVersion(), std::string("sun.arch.data.model=64"),
        std::string("os.name=Mac OS X"), std::string("os.arch=aarch64"), "user.home=" + user.home(),
        std::string("user.name=tester"), std::string("file.separator=/")}) {
    argv.push_back("--property");
    argv.push_back(property);
  }
  argv.insert(argv.end(), {"--", "-options", properties_file});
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
