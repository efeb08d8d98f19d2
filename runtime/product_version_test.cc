/*
 * Checks the order of GetProductVersion's sources with real files in a temporary directory:
 * archive, build tree, then the fixed "0.0.0". One table drives all cases, and its archives are
 * written while the table is being initialised.
 */
#include "runtime/product_version.h"

#include <gtest/gtest.h>

#include "archive/zip_test_support.h"
#include "common/test_support.h"

namespace tarvenix {
namespace {

TEST(ProductVersionTest, ArchiveThenBuildTreeThenZero) {
  test::TempDir dir;
  const std::string entry = kProductPomEntry;
  auto archive = [&](const std::string& name, std::vector<test::TestEntry> entries) {
    std::string path = dir.Path(name);
    test::WriteArchiveFile(path, test::LauncherPrefix(), entries);
    return path;
  };
  // Nothing creates this directory, so cases that use it have no build tree to fall back on.
  std::string work = dir.Path("work");
  std::string with_build_tree = dir.Path("work-with-tree");
  // The suffix here shows that the cut applies to the build tree as well: the expected result is
  // "6.17.0".
  test::WriteFile(with_build_tree + "/" + kBuildPomFile,
                  "#Generated\nartifactId=mcu\nversion=6.17.0-RC1\n");
  struct Case {
    const char* label;
    std::string archive;
    std::string working_dir;
    std::string version;
  };
  // In d.jar "version=9" sits under another entry name, so a result of "9" would mean that the
  // wrong entry was read.
  const Case cases[] = {
      {"release", archive("a.jar", {{entry, "groupId=com.bv.lumivane\nversion=6.18.1\n"}}), work,
       "6.18.1"},
      {"release candidate", archive("b.jar", {{entry, "version = 6.18.1-RC2\n"}}), work, "6.18.1"},
      {"last -RC counts", archive("c.jar", {{entry, "version=1-RC-RC3\n"}}), work, "1-RC"},
      {"no entry: build tree", archive("d.jar", {{"other", "version=9"}}), with_build_tree,
       "6.17.0"},
      {"no key: build tree", archive("e.jar", {{entry, "artifactId=mcu\n"}}), with_build_tree,
       "6.17.0"},
      {"no archive: build tree", dir.Path("missing.jar"), with_build_tree, "6.17.0"},
      {"nothing", dir.Path("missing.jar"), work, "0.0.0"},
      {"not an archive", dir.Path("work-with-tree/" + std::string(kBuildPomFile)), work, "0.0.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetProductVersion(c.archive, c.working_dir), c.version) << c.label;
  }
}

}  // namespace
}  // namespace tarvenix
