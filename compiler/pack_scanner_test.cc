/*
 * Tests ScanPacks on real files in a temporary directory, with descriptions that go through the
 * real parser. One test fixes the order, overrides and sizes of a successful scan, the other the
 * exact text of each error, line number included. Describe supplies the fixed XML around the
 * packs, so a case states only its pack.
 */
#include "compiler/pack_scanner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/test_support.h"
#include "compiler/description_parser.h"

namespace tarvenix {
namespace {

using test::TempDir;
using test::WriteFile;

// Parses a description whose <packs> body is `packs`, rooted in `dir`.
InstallerDescription Describe(const TempDir& dir, const std::string& packs) {
  std::string text = R"(<installer-description format="1">
<launcher src="l"/><code><manifest src="m"/><uninstaller-manifest src="u"/></code>
<info app-name="A" app-version="1" installation-sub-path="A" installer-base="A"/>
<panels><panel id="p" class="P"/></panels><languages><language code="eng"/></languages>
<packs>
)" + packs + "</packs></installer-description>";
  std::string err;
  auto d = ParseDescriptionText(text, dir.Path("d.xml"), {}, &err);
  EXPECT_TRUE(d) << err;
  // A parse failure is already recorded above; the empty description merely lets the helper
  // return, and its lack of packs makes the caller's checks fail too.
  return d ? std::move(*d) : InstallerDescription();
}

// Marks directories with a trailing slash, so that one list of strings shows order, names and
// kinds together.
std::vector<std::string> Targets(const ScannedPack& pack) {
  std::vector<std::string> out;
  for (const PackEntry& e : pack.entries) out.push_back(e.target + (e.is_directory ? "/" : ""));
  return out;
}

TEST(PackScannerTest, TreeOrderDirectoriesAndExplicitFilesFirst) {
  TempDir dir;
  WriteFile(dir.Path("p/z.txt"), "zz");
  WriteFile(dir.Path("p/a/b/c.txt"), "ccc");
  WriteFile(dir.Path("p/a/B.txt"), "B");
  WriteFile(dir.Path("p/setup.sh"), "#!/bin/sh\n");
  ASSERT_EQ(::mkdir(dir.Path("p/empty").c_str(), 0755), 0);
  // The tree covers setup.sh a second time, which must be skipped rather than reported. The
  // executable names a file that only the tree brings in, so the scan passes only if tree targets
  // can be looked up as well.
  InstallerDescription d = Describe(dir, R"(
<pack name="P" description="p" source="p">
  <file src="setup.sh" target="$INSTALL_PATH/setup.sh" override="update"/>
  <tree src="." target="$INSTALL_PATH"/>
  <executable path="$INSTALL_PATH/a/b/c.txt"/>
</pack>)");
  std::vector<ScannedPack> packs;
  std::string err;
  ASSERT_TRUE(ScanPacks(d, &packs, &err)) << err;
  ASSERT_EQ(packs.size(), 1u);
  // Bytewise name order ("B" < "b"), a directory right before its contents, the
  // explicit file first and not repeated by the tree.
  EXPECT_EQ(Targets(packs[0]), (std::vector<std::string>{
                                   "$INSTALL_PATH/setup.sh",
                                   "$INSTALL_PATH/a/",
                                   "$INSTALL_PATH/a/B.txt",
                                   "$INSTALL_PATH/a/b/",
                                   "$INSTALL_PATH/a/b/c.txt",
                                   "$INSTALL_PATH/empty/",
                                   "$INSTALL_PATH/z.txt",
                               }));
  EXPECT_EQ(packs[0].entries[0].override_type, OverrideType::kUpdate);
  // Entry 2 is a/B.txt, which comes from the tree. The "update" of the explicit file must not
  // spread to it.
  EXPECT_EQ(packs[0].entries[2].override_type, OverrideType::kTrue);
  EXPECT_EQ(packs[0].entries[4].size, 3u);
  // The tree's source "." is taken relative to the pack's source "p", and the resulting path holds
  // no "./" part.
  EXPECT_EQ(packs[0].entries[4].source, dir.Path("p/a/b/c.txt"));
  // The summands are setup.sh with 10 bytes, B.txt with 1, c.txt with 3 and z.txt with 2, 16 in
  // all. The three directories add nothing.
  EXPECT_EQ(packs[0].total_size, 10u + 1 + 3 + 2);
}

TEST(PackScannerTest, Errors) {
  TempDir dir;
  WriteFile(dir.Path("p/a.txt"), "a");
  WriteFile(dir.Path("q/x/y.txt"), "y");
  // The link points to an existing regular file, so it is refused for being a link and not for
  // being broken.
  ASSERT_EQ(::symlink("a.txt", dir.Path("p/link").c_str()), 0);
  WriteFile(dir.Path("r/f"), "f");
  struct Case {
    const char* label;
    std::string packs;
    std::string expected;
  };
  const std::string d = dir.Path("d.xml");
  const Case cases[] = {
      {"missing file",
       "<pack name=\"P\" description=\"p\">\n<file src=\"nope.txt\" target=\"$INSTALL_PATH/n\"/>"
       "</pack>",
       d + ":7: payload file " + dir.Path("nope.txt") + ": No such file or directory"},
      {"missing tree",
       "<pack name=\"P\" description=\"p\"><tree src=\"gone\" target=\"$INSTALL_PATH\"/></pack>",
       d + ":6: payload tree " + dir.Path("gone") + ": No such file or directory"},
      {"file is a directory",
       "<pack name=\"P\" description=\"p\"><file src=\"q\" target=\"$INSTALL_PATH/q\"/></pack>",
       d + ":6: payload file " + dir.Path("q") + " is a directory (use <tree>)"},
      {"symbolic link in tree",
       "<pack name=\"P\" description=\"p\"><tree src=\"p\" target=\"$INSTALL_PATH\"/></pack>",
       d + ":6: payload tree " + dir.Path("p/link") +
           ": a symbolic link, neither a regular file nor a directory"},
      {"duplicate target",
       "<pack name=\"P\" description=\"p\">\n<file src=\"p/a.txt\" target=\"$INSTALL_PATH/a\"/>\n"
       "<file src=\"r/f\" target=\"$INSTALL_PATH/a\"/></pack>",
       d + ":8: target '$INSTALL_PATH/a' of pack 'P' is already given at line 7"},
      {"file over directory",
       "<pack name=\"P\" description=\"p\">\n<file src=\"r/f\" target=\"$INSTALL_PATH/x\"/>\n"
       "<tree src=\"q\" target=\"$INSTALL_PATH\"/></pack>",
       d + ":8: target '$INSTALL_PATH/x' of pack 'P' is already given at line 7 as a file"},
      {"executable not in pack",
       "<pack name=\"P\" description=\"p\"><file src=\"r/f\" target=\"$INSTALL_PATH/f\"/>\n"
       "<executable path=\"$INSTALL_PATH/g\"/></pack>",
       d + ":7: executable '$INSTALL_PATH/g' is no file of pack 'P'"},
      {"executable is a directory",
       "<pack name=\"P\" description=\"p\"><tree src=\"q\" target=\"$INSTALL_PATH\"/>\n"
       "<executable path=\"$INSTALL_PATH/x\"/></pack>",
       d + ":7: executable '$INSTALL_PATH/x' is no file of pack 'P'"},
  };
  for (const Case& c : cases) {
    InstallerDescription desc = Describe(dir, c.packs);
    std::vector<ScannedPack> packs;
    std::string err;
    EXPECT_FALSE(ScanPacks(desc, &packs, &err)) << c.label;
    EXPECT_EQ(err, c.expected) << c.label;
  }
}

}  // namespace
}  // namespace tarvenix
