// Progress of the unpacking as a user at a terminal sees it, and as a log or
// a script gets it: the same run from a properties file, once on a terminal,
// once with standard output going to a pipe.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/installer_user.h"

namespace tarvenix::e2e {
namespace {

using test::ProcessResult;

// What an installation from a properties file prints after the launcher's
// lines, on anything but a terminal.
constexpr char kPlainOutput[] =
    "[ Starting to unpack ]\n"
    "[ Processing package: Core (1/8) ]\n"
    "[ Processing package: Old DataBases (2/8) ]\n"
    "[ Processing package: Help (3/8) ]\n"
    "[ Processing package: Third Parties plugins (4/8) ]\n"
    "[ Processing package: Additional utilities (5/8) ]\n"
    "[ Processing package: Additional specific utilities (6/8) ]\n"
    "[ Processing package:  (7/8) ]\n"
    "[ Processing package:  (8/8) ]\n"
    "[ Unpacking finished ]\n"
    "[ Console installation finished ]\n";

TEST(ConsoleProgressTest, ATerminalGetsAProgressLineErasedBeforeTheNextLine) {
  InstallerUser user;
  const std::string props = user.Scratch("install.properties");
  test::WriteFile(props, "INSTALL_PATH=" + user.Scratch("on-terminal") + "\n");
  std::string err;
  std::unique_ptr<PtySession> term = user.StartInstallerOnTerminal({"-options", props}, &err);
  ASSERT_TRUE(term) << err;
  ASSERT_TRUE(term->Expect("[ Console installation finished ]")) << term->transcript();
  EXPECT_EQ(term->Wait(), 0) << term->transcript();
  const std::string& out = term->transcript();
  // Drawn under the first pack's line, and erased before the second's.
  const size_t core = out.find("[ Processing package: Core (1/8) ]\n");
  const size_t drawn = out.find("\r  ", core);
  const size_t next = out.find("[ Processing package: Old DataBases (2/8) ]");
  ASSERT_NE(core, std::string::npos) << out;
  ASSERT_NE(drawn, std::string::npos) << out;
  EXPECT_LT(drawn, next) << out;
  EXPECT_NE(out.find(" MiB of this pack, ", drawn), std::string::npos) << out;
  EXPECT_NE(out.find(" MiB in all (", drawn), std::string::npos) << out;
  EXPECT_EQ(out.rfind("\r\x1b[K", next), next - 4) << out;
  // Nothing is left drawn when the last line comes. Whether the last packs
  // draw at all depends on how fast they go (at most ten drawings a second),
  // so the last drawing is looked for, not assumed.
  const size_t finished = out.find("[ Unpacking finished ]");
  ASSERT_NE(finished, std::string::npos) << out;
  EXPECT_EQ(out.find("\r  ", finished), std::string::npos) << out;
  const size_t last_drawn = out.rfind("\r  ", finished);
  const size_t last_erased = out.rfind("\r\x1b[K", finished);
  ASSERT_NE(last_erased, std::string::npos) << out;
  EXPECT_GT(last_erased, last_drawn) << out;
}

TEST(ConsoleProgressTest, WithoutATerminalTheLinesAreUnchanged) {
  InstallerUser user;
  const std::string props = user.Scratch("install.properties");
  test::WriteFile(props, "INSTALL_PATH=" + user.Scratch("in-pipe") + "\n");
  ProcessResult r = user.RunInstaller({"-options", props});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const size_t start = r.out.find("[ Starting to unpack ]");
  ASSERT_NE(start, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(start), kPlainOutput);
}

}  // namespace
}  // namespace tarvenix::e2e
