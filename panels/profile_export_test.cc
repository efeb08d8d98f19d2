/*
 * Runs the export on real files in temporary directories and judges it in two ways: by the value
 * that real shells read back from the rewritten file, and by the exact bytes left in it. Further
 * tests cover what the replacement must preserve (mode, link, and the old content when it fails)
 * and which file each system uses.
 */
#include "panels/profile_export.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"

namespace tarvenix {
namespace {

namespace fs = std::filesystem;
using test::ProcessResult;
using test::RunProcess;
using ::testing::HasSubstr;

// What `shell` exports to its children after sourcing `file` from `cwd`.
ProcessResult Sourced(const std::string& shell, const std::string& file, const std::string& cwd) {
  // A value inherited from the tester's own environment must not stand in for one that the file
  // failed to export.
  test::ProcessOptions options;
  options.cwd = cwd;
  options.env["Tarvenix_PATH"] = std::nullopt;
  // The path travels as $1, so no character of it is parsed as shell code. The inner sh is a new
  // program and sees the variable only if it was really exported, not merely assigned. printf %s
  // adds no line feed, so the output can be compared byte for byte.
  return RunProcess(
      {shell, "-c", ". \"$1\" && exec sh -c 'printf %s \"$Tarvenix_PATH\"'", shell, file}, options);
}

TEST(ProfileExportTest, ShellsReadBackExactlyTheDirectory) {
  // Values with a line feed or carriage return take the printf form, the others the single-quoted
  // one. In the printf form a backslash must be doubled, or "\c" would cut the output short and
  // "\0101" would turn into "A".
  const std::string dirs[] = {
      "/home/u/Tarvenix",
      "/opt/my apps/Tarvenix 6.18 (copy)",
      "/home/o'brien/'quoted'",
      "/a \"double\" b",
      "/$(touch pwned-dollar)/${HOME}/$HOME",
      "/`touch pwned-backtick`",
      "/back\\slash\\n\\t\\\\/\\",
      "/new\nline",
      "/ends with line feeds\n\n",
      "/cr\rand crlf\r\n",
      "/line break\nwith \\c \\0101 \\\\ %b %s 'quote'\\",
      "/tab\there",
      "/printf %s %b %% \\c \\0101",
      "/glob * ? [a] ~ ; && | > < # !",
      "/unicode caf\xC3\xA9 \xE2\x82\xAC",
      "/not utf-8 \xFF\xFE",
      "-n",
      "",
  };
  for (const std::string& dir : dirs) {
    SCOPED_TRACE(dir);
    test::TempDir home;
    std::string profile = home.Path(".profile");
    test::WriteFile(profile, "PATH=\"$PATH:/opt/bin\"\n");
    std::string err;
    // Twice: the second run must take the first export out completely, line
    // breaks in the directory included.
    ASSERT_TRUE(ExportInstallPath(profile, "/earlier\ninstallation\n", &err)) << err;
    ASSERT_TRUE(ExportInstallPath(profile, dir, &err)) << err;

    std::string text = test::ReadFile(profile);
    // The three line feeds are the end of the PATH line, the empty line added by the first run,
    // which the second run keeps, and the empty line added by the second run.
    EXPECT_TRUE(text.starts_with("PATH=\"$PATH:/opt/bin\"\n\n\n")) << text;
    // First and last match coincide when the text occurs once. The printf form assigns the
    // variable a second time, but without "export", so it also counts once.
    EXPECT_EQ(text.find("export Tarvenix_PATH"), text.rfind("export Tarvenix_PATH")) << text;
    EXPECT_THAT(text, ::testing::Not(HasSubstr("earlier")));
    for (const char* shell : {"sh", "bash"}) {
      ProcessResult r = Sourced(shell, profile, home.path());
      EXPECT_EQ(r.exit_code, 0) << shell << ": " << r.err;
      // A fragment left over from the first export would be run as shell code and complain here.
      EXPECT_EQ(r.err, "") << shell;
      EXPECT_EQ(r.out, dir) << shell;
    }
    // The shells ran in this directory, so a touch executed from the value would have left its
    // file here.
    EXPECT_FALSE(fs::exists(home.Path("pwned-dollar")));
    EXPECT_FALSE(fs::exists(home.Path("pwned-backtick")));
  }
}

TEST(ProfileExportTest, RewritesTheLinesAsTheFinishPageDoes) {
  struct Case {
    const char* name;
    // nullopt means that the file does not exist, which takes a different path from an existing
    // empty file.
    std::optional<std::string> before;
    // In the third case "a\r\nb\rc\n" becomes "a\nb\nc\n". The Tarvenix_PATHS line goes too
    // because it shares the prefix, the indented export stays because it does not start with it,
    // and "d" gains a line feed. In the last case the kept "x\n\n" is followed by the new "\n",
    // which makes three line feeds.
    std::string after;
  } cases[] = {
      {"no file", std::nullopt, "\nexport Tarvenix_PATH='/new'"},
      {"empty file", "", "\nexport Tarvenix_PATH='/new'"},
      {"earlier exports, CR LF and CR line ends, no final line end",
       "a\r\nb\rc\nexport Tarvenix_PATH='/old'\nexport Tarvenix_PATHS=1\n"
       "  export Tarvenix_PATH=kept, not at the start\nd",
       "a\nb\nc\n  export Tarvenix_PATH=kept, not at the start\nd\n"
       "\nexport Tarvenix_PATH='/new'"},
      {"a later installation adds one more empty line", "x\n\nexport Tarvenix_PATH='/old'",
       "x\n\n\nexport Tarvenix_PATH='/new'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir home;
    std::string profile = home.Path(".profile");
    if (c.before) test::WriteFile(profile, *c.before);
    std::string err;
    ASSERT_TRUE(ExportInstallPath(profile, "/new", &err)) << err;
    EXPECT_EQ(test::ReadFile(profile), c.after);
  }
}

TEST(ProfileExportTest, KeepsTheFilesModeAndLink) {
  test::TempDir home;
  std::string target = home.Path("dotfiles/profile");
  // Mode 0600 is narrower than what a new file gets under a usual umask, so a replacement that
  // lost the mode would show.
  test::WriteFile(target, "umask 077\n", 0600);
  fs::create_symlink(target, home.Path(".profile"));
  std::string err;
  ASSERT_TRUE(ExportInstallPath(home.Path(".profile"), "/new", &err)) << err;
  EXPECT_TRUE(fs::is_symlink(home.Path(".profile")));
  EXPECT_EQ(test::ReadFile(target), "umask 077\n\nexport Tarvenix_PATH='/new'");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // The temporary file is made beside the link's target, so this is the directory where a leftover
  // would lie; only the profile itself may remain.
  EXPECT_EQ(std::distance(fs::directory_iterator(home.Path("dotfiles")), fs::directory_iterator()),
            1)
      << "no temporary file left";
}

TEST(ProfileExportTest, ReportsAFileItCannotRewrite) {
  test::TempDir home;
  fs::create_directories(home.Path("dir/.profile"));
  test::WriteFile(home.Path("file"), "not a directory");
  // The first path is itself a directory, so stat succeeds and the file type is refused. The
  // second has a plain file as its parent, so stat fails with ENOTDIR; only ENOENT leads to
  // creating the file.
  for (const std::string& profile : {home.Path("dir/.profile"), home.Path("file/.profile")}) {
    std::string err;
    EXPECT_FALSE(ExportInstallPath(profile, "/new", &err));
    EXPECT_THAT(err, HasSubstr(profile));
  }
}

// The file itself could be opened, but replacing it needs a new file in the same directory, which
// mode 0500 forbids.
TEST(ProfileExportTest, LeavesTheFileAloneWhenItsDirectoryIsReadOnly) {
  test::TempDir home;
  test::WriteFile(home.Path("locked/.profile"), "keep\n");
  ::chmod(home.Path("locked").c_str(), 0500);
  if (::access(home.Path("locked").c_str(), W_OK) == 0) GTEST_SKIP() << "root writes anywhere";
  std::string err;
  EXPECT_FALSE(ExportInstallPath(home.Path("locked/.profile"), "/new", &err));
  EXPECT_THAT(err, HasSubstr(home.Path("locked/.profile")));
  EXPECT_EQ(test::ReadFile(home.Path("locked/.profile")), "keep\n");
}

TEST(ProfileExportTest, StartupFileFollowsTheSystem) {
  // Only os.name varies, so a known home alone must not be enough to yield a path.
  auto file = [](const char* os) {
    return ShellStartupFile(SystemProperties({{"os.name", os}, {"user.home", "/home/u"}}));
  };
  EXPECT_EQ(file("Linux"), "/home/u/.profile");
  EXPECT_EQ(file("Mac OS X"), "/home/u/.zshrc");
  EXPECT_EQ(file("Windows 11"), std::nullopt);
}

}  // namespace
}  // namespace tarvenix
