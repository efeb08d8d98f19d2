#include "framework/uninstall/uninstaller_ownership.h"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"

namespace tarvenix {
namespace {

using test::TempDir;
using test::WriteFile;
using ::testing::HasSubstr;

TEST(UninstallerOwnershipTest, TheLogMustNameTheDirectoryHoldingTheRunningArchive) {
  TempDir tmp;
  const std::string inst = tmp.Path("inst dir");
  const std::string jar = inst + "/Uninstaller/uninstaller.jar";
  WriteFile(jar, "PK");
  WriteFile(tmp.Path("other/Uninstaller/uninstaller.jar"), "PK");
  WriteFile(tmp.Path("copy.jar"), "PK");
  ASSERT_EQ(::symlink(inst.c_str(), tmp.Path("link").c_str()), 0);
  struct Case {
    const char* label;
    std::string install_path;
    std::string archive;
    bool belongs;
  } cases[] = {
      {"its own installation", inst, jar, true},
      {"the same directory by other words", inst + "/./Uninstaller/..//", jar, true},
      {"reached through a link", tmp.Path("link"), jar, true},
      {"a copy run from elsewhere", inst, tmp.Path("copy.jar"), false},
      {"an equal archive of another directory", inst, tmp.Path("other/Uninstaller/uninstaller.jar"),
       false},
      {"the log names another directory", tmp.Path("other"), jar, false},
      {"dot-dot leaves the installation", inst + "/Uninstaller/../..", jar, false},
      {"the root", "/", jar, false},
      {"a relative directory", "inst dir", jar, false},
      {"a missing archive", inst, tmp.Path("gone.jar"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string err;
    EXPECT_EQ(UninstallerBelongsTo(c.install_path, c.archive, &err), c.belongs) << err;
    if (!c.belongs) {
      EXPECT_THAT(err, HasSubstr(c.archive));
      EXPECT_THAT(err, HasSubstr("nothing was deleted"));
    }
  }
}

}  // namespace
}  // namespace tarvenix
