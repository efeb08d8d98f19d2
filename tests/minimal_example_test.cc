// examples/minimal/ as a packager meets it: compiled by the real compiler
// from its description alone, then installed unattended through the launcher,
// the delivered runtime and the bootstrap.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "tests/installer_user.h"

namespace tarvenix::e2e {
namespace {

using test::ProcessResult;

// Compiles the example into `dir`, with the runtime beside it as users get it.
std::string CompileExample(const InstallerUser& user, const std::string& dir) {
  const std::string installer = dir + "/Hello-1.0-installer";
  // The build tree's bin/ and bootstrap/classes, as the example's header names them.
  const std::filesystem::path bin = std::filesystem::path(test::BinPath("launcher")).parent_path();
  const std::string classes = (bin.parent_path() / "bootstrap/classes").string();
  ProcessResult built =
      user.Run({test::BinPath("tarvenix-compile"), "--quiet", "-o", installer, "-D",
                "bin=" + bin.string(), "-D", "res=" + test::SourcePath("resources"), "-D",
                "classes=" + classes, test::SourcePath("examples/minimal/installer.xml")});
  EXPECT_EQ(built.exit_code, 0) << Describe(built);
  EXPECT_EQ(::symlink(test::DistPath("jre").c_str(), (dir + "/jre").c_str()), 0);
  return installer;
}

TEST(MinimalExampleTest, CompilesAndInstallsBothPacksAndRunsItsScript) {
  InstallerUser user;
  const std::string dist = user.Scratch("dist");
  ASSERT_EQ(::mkdir(dist.c_str(), 0755), 0);
  const std::string installer = CompileExample(user, dist);
  ASSERT_FALSE(::testing::Test::HasFailure());

  const std::string target = user.Scratch("Hello here");
  const std::string properties = user.Scratch("install.properties");
  test::WriteFile(properties, "INSTALL_PATH=" + target + "\n");
  ProcessResult installed = user.Run({installer, "-options", properties});
  ASSERT_EQ(installed.exit_code, 0) << Describe(installed);
  for (const char* line :
       {"[ Processing package: Core (1/2) ]\n", "[ Processing package: Documentation (2/2) ]\n"}) {
    EXPECT_NE(installed.out.find(line), std::string::npos) << Describe(installed);
  }

  // Each pack's files arrive byte for byte, programs still executable.
  struct Case {
    const char* source;  // below examples/minimal/payload/
    const char* target;  // below the installation directory
    bool executable;
  };
  for (const Case& c : std::vector<Case>{{"core/README.txt", "README.txt", false},
                                         {"core/bin/hello", "bin/hello", true},
                                         {"docs/guide.txt", "doc/guide.txt", false}}) {
    SCOPED_TRACE(c.target);
    const std::string path = target + "/" + c.target;
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(test::ReadFile(path),
              test::ReadFile(test::SourcePath("examples/minimal/payload/") + c.source));
    EXPECT_EQ((st.st_mode & 0100) != 0, c.executable) << std::oct << st.st_mode;
  }
  ProcessResult hello = user.Run({target + "/bin/hello"});
  EXPECT_EQ(hello.exit_code, 0) << Describe(hello);
  EXPECT_EQ(hello.out, "Hello 1.0\n");

  // The script ran after unpacking, with the installation directory as its
  // argument, and was removed afterwards, as its description asks.
  EXPECT_EQ(test::ReadFile(target + "/setup.log"), "installed in " + target + "\n");
  struct stat st;
  EXPECT_NE(::stat((target + "/bin/setup.sh").c_str(), &st), 0);
  EXPECT_EQ(::stat((target + "/Uninstaller/uninstaller.jar").c_str(), &st), 0);
}

}  // namespace
}  // namespace tarvenix::e2e
