/*
 * Runs InstallationRights::Check on directory trees built below a temporary directory and compares
 * its result, its reports, the commands run, the exit request and what is left on disk. The
 * fixture's Check makes a new InstallationRights for each call, but the fake runner, the exit
 * request and the collected reports live as long as the fixture, so loops clear what they compare
 * case by case. One test uses a real runner and an installed open-files tool. The last one calls
 * RemoveEarlierInstallation directly.
 */
#include "panels/installation_rights.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/scoped_fd.h"
#include "framework/base/real_process_runner.h"
#include "panels/target_page_test_support.h"

namespace tarvenix {
namespace {

using test::MakeEarlierInstallation;
using test::MakeTree;
using test::MakeUninstallerNaming;
using test::Present;
using test::TreeOf;
using ::testing::ElementsAre;

struct Report {
  std::string title;
  std::string text;
  bool operator==(const Report&) const = default;
};

class InstallationRightsTest : public ::testing::Test {
 protected:
  InstallationRightsTest() : page_(&data_) {}

  // Candidates for the open-files tool: the first is missing, the other two
  // exist (the fake runner never runs them).
  std::vector<std::string> Tools() {
    test::WriteFile(tmp_.Path("tools/lsof-a"), "");
    test::WriteFile(tmp_.Path("tools/lsof-b"), "");
    return {tmp_.Path("tools/missing"), tmp_.Path("tools/lsof-a"), tmp_.Path("tools/lsof-b")};
  }

  // The product name must agree with the one MakeEarlierInstallation records by default. The
  // profile is left at its default, Tarvenix, which sets the marker and allows a left-over
  // "db/extra_templates".
  bool Check(const std::string& dir, std::vector<std::string> tools) {
    InstallationRights rights(data_.properties, page_.runner, page_.logger, page_.exit, "Tarvenix",
                              std::move(tools));
    return rights.Check(dir, [this](const std::string& title, const std::string& text) {
      reports_.push_back({title, text});
    });
  }

  test::TempDir tmp_;
  // Must stay ahead of `page_`, which is given its address in the constructor.
  InstallData data_;
  test::PageContext page_;
  std::vector<Report> reports_;
};

// Directories without the marker: what is accepted (and then emptied) and
// what is someone else's data.
TEST_F(InstallationRightsTest, DirectoriesWithoutTheMarker) {
  const Report foreign{kInstallationErrorTitle, kForeignDirectoryText};
  // In `entries` a trailing slash asks for an empty directory; other names become files, with
  // their parents. `left` lists directories as well as files, without the slash.
  struct Case {
    const char* label;
    std::vector<std::string> entries;  // none and not `exists`: the directory is missing
    bool exists;
    bool accepted;
    std::set<std::string> left;  // what is there afterwards
  } cases[] = {
      {"missing", {}, false, true, {}},
      {"empty", {}, true, true, {}},
      {"only an empty Uninstaller", {"Uninstaller/"}, true, true, {}},
      {"only db/extra_templates",
       {"db/extra_templates/a.ioc", "db/extra_templates/sub/b.ioc"},
       true,
       true,
       {"db", "db/extra_templates", "db/extra_templates/a.ioc", "db/extra_templates/sub",
        "db/extra_templates/sub/b.ioc"}},
      {"only db holding an empty extra_templates",
       {"db/extra_templates/"},
       true,
       true,
       {"db", "db/extra_templates"}},
      {"a foreign file", {"notes.txt"}, true, false, {"notes.txt"}},
      {"Uninstaller with content",
       {"Uninstaller/uninstaller.jar"},
       true,
       false,
       {"Uninstaller", "Uninstaller/uninstaller.jar"}},
      {"Uninstaller and more", {"Uninstaller/", "x"}, true, false, {"Uninstaller", "x"}},
      {"db with more than extra_templates",
       {"db/extra_templates/a", "db/other"},
       true,
       false,
       {"db", "db/extra_templates", "db/extra_templates/a", "db/other"}},
      {"db as a file", {"db"}, true, false, {"db"}},
      {"plugins without the marker",
       {"plugins/other.jar"},
       true,
       false,
       {"plugins", "plugins/other.jar"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    reports_.clear();
    const std::string dir = tmp_.Path(std::string("case ") + c.label);
    if (c.exists) MakeTree(dir, c.entries);
    EXPECT_EQ(Check(dir, Tools()), c.accepted);
    EXPECT_EQ(reports_, c.accepted ? std::vector<Report>{} : std::vector<Report>{foreign});
    // A directory that is gone and one that is empty both give an empty set here, which is why the
    // check for its presence follows.
    EXPECT_EQ(TreeOf(dir), c.left);
    // An accepted directory that was emptied entirely goes with its content.
    if (c.accepted && c.left.empty()) EXPECT_FALSE(Present(dir));
  }
  // The probe is reached only when a marker is found, so no tool may run in these cases. A refusal
  // over foreign content asks for another directory and must not request an exit.
  EXPECT_TRUE(page_.runner.commands.empty());
  EXPECT_FALSE(page_.exit.status());
}

// The marker file alone is anyone's: only a directory that also holds this
// product's installation record is an earlier installation, emptied without
// a question. Any other is foreign content, kept whole.
TEST_F(InstallationRightsTest, AnEarlierInstallationNeedsTheProductsRecord) {
  const Report foreign{kInstallationErrorTitle, kForeignDirectoryText};
  const std::vector<std::string> files = {"plugins/filemanager.jar", "my thesis.odt"};
  struct Case {
    const char* label;
    std::function<void(const std::string& dir)> make;
    bool accepted;
  } cases[] = {
      {"the marker alone", [&](const std::string& dir) { MakeTree(dir, files); }, false},
      {"information of this product",
       [&](const std::string& dir) { MakeEarlierInstallation(dir, files); }, true},
      {"information of another product",
       [&](const std::string& dir) { MakeEarlierInstallation(dir, files, "Other"); }, false},
      {"information that does not read back",
       [&](const std::string& dir) {
         // The marker is found but the record fails to read, and there is no uninstaller to fall
         // back on. Check then judges the directory by its entries, like one without a marker.
         MakeTree(dir, files);
         test::WriteFile(dir + "/.installationinformation", "not a record");
       },
       false},
      {"an uninstaller naming this directory",
       [&](const std::string& dir) {
         MakeTree(dir, files);
         MakeUninstallerNaming(dir, dir);
       },
       true},
      {"an uninstaller naming this directory with a trailing slash",
       [&](const std::string& dir) {
         MakeTree(dir, files);
         MakeUninstallerNaming(dir, dir + "/");
       },
       true},
      {"an uninstaller naming another directory",
       [&](const std::string& dir) {
         MakeTree(dir, files);
         MakeUninstallerNaming(dir, tmp_.Path("elsewhere"));
       },
       false},
      {"an uninstaller that is no archive",
       [&](const std::string& dir) {
         // The file does contain the directory's path, but as plain text: the path counts only
         // when it is read from the log inside an archive.
         MakeTree(dir, files);
         test::WriteFile(dir + "/Uninstaller/uninstaller.jar", dir + "\n");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    reports_.clear();
    page_.runner.commands.clear();
    const std::string dir = tmp_.Path(std::string("case ") + c.label);
    c.make(dir);
    // The runner keeps its default result, which counts as "not running", so a recognised
    // installation goes on to be emptied.
    EXPECT_EQ(Check(dir, Tools()), c.accepted);
    EXPECT_EQ(reports_, c.accepted ? std::vector<Report>{} : std::vector<Report>{foreign});
    // Once the record is accepted the whole directory is emptied, files the product never
    // installed included. That is why the record, and not the marker, has to decide.
    EXPECT_EQ(Present(dir + "/my thesis.odt"), !c.accepted);
    // Only an earlier installation is probed for a running product.
    EXPECT_EQ(page_.runner.commands.size(), c.accepted ? 1u : 0u);
  }
}

// Opening the path as a directory fails with ENOTDIR, which Check treats as foreign. The refusal
// has to come before the removal, because RemoveEarlierInstallation deletes a plain file at its
// path.
TEST_F(InstallationRightsTest, AFileAtThePathIsRefusedAndKept) {
  const std::string path = tmp_.Path("Tarvenix");
  test::WriteFile(path, "user data");
  EXPECT_FALSE(Check(path, Tools()));
  EXPECT_THAT(reports_, ElementsAre(Report{kInstallationErrorTitle, kForeignDirectoryText}));
  EXPECT_EQ(test::ReadFile(path), "user data");
}

TEST_F(InstallationRightsTest, RemovesAnEarlierInstallationKeepingTemplatesAndLinkTargets) {
  const std::string outside = tmp_.Path("outside");
  MakeTree(outside, {"keep.txt", "dir/keep2.txt"});
  const std::string dir = tmp_.Path("my install");
  MakeEarlierInstallation(dir, {"plugins/filemanager.jar", "plugins/other.jar", "bin/tarvenix",
                                ".hidden", "db/extra_templates/mine.ioc", "db/other.db",
                                "deep/a/extra_templates/x", "deep/a/b/c.txt"});
  std::filesystem::create_symlink(outside + "/keep.txt", dir + "/link-to-file");
  std::filesystem::create_symlink(outside + "/dir", dir + "/link-to-dir");
  std::filesystem::create_symlink(outside + "/dir", dir + "/deep/a/b/nested-link");
  // Only an entry named exactly "extra_templates" is kept; this link merely begins with that name
  // and goes like the others.
  std::filesystem::create_symlink(outside, dir + "/extra_templates-target");

  page_.runner.result = {.started = true, .exit_code = 1};
  std::vector<std::string> tools = Tools();
  EXPECT_TRUE(Check(dir, tools));

  EXPECT_TRUE(reports_.empty());
  // "extra_templates" survives at any depth along with the directories leading to it, here "db"
  // and "deep/a". The sibling "deep/a/b" goes, and so does the record itself.
  EXPECT_EQ(TreeOf(dir), (std::set<std::string>{
                             "db", "db/extra_templates", "db/extra_templates/mine.ioc", "deep",
                             "deep/a", "deep/a/extra_templates", "deep/a/extra_templates/x"}));
  EXPECT_EQ(TreeOf(outside), (std::set<std::string>{"keep.txt", "dir", "dir/keep2.txt"}));
  // The first tool that exists ran, once, with the marker's whole path as one
  // argument, blanks and all.
  const std::string marker = dir + "/plugins/filemanager.jar";
  ASSERT_EQ(page_.runner.commands.size(), 1u);
  // tools[0] does not exist and is passed over. The blank in "my install" must not split the path
  // into two arguments.
  EXPECT_EQ(page_.runner.commands[0], (std::vector<std::string>{tools[1], marker}));
  EXPECT_THAT(page_.log, ::testing::Contains("INFO: " + tools[1] + " " + marker + " exit 1"));
}

TEST_F(InstallationRightsTest, TheOpenFilesToolDecidesWhetherTheProductRuns) {
  const Report running{kUninstallationErrorTitle, kProductRunningText};
  // Exit status 0 means that the file is open, any other status that it is not, so 128 + 9 = 137
  // is accepted too. A tool that exists but cannot be started gives no answer and counts as
  // running. A system without a tool has nothing to ask and is accepted.
  struct Case {
    const char* label;
    bool tool_exists;
    ProcessRunner::Result result;
    bool accepted;
  } cases[] = {
      {"no tool on the system", false, {}, true},
      {"tool finds the file unused", true, {.started = true, .exit_code = 1}, true},
      {"tool finds the file open", true, {.started = true, .exit_code = 0}, false},
      {"tool cannot be started", true, {.started = false, .error = "exec failed"}, false},
      {"tool killed", true, {.started = true, .exit_code = 128 + 9}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    reports_.clear();
    page_.runner.commands.clear();
    page_.runner.result = c.result;
    const std::string dir = tmp_.Path(std::string("case ") + c.label);
    MakeEarlierInstallation(dir, {"plugins/filemanager.jar", "bin/tarvenix"});
    EXPECT_EQ(Check(dir, c.tool_exists ? Tools() : std::vector<std::string>{tmp_.Path("none")}),
              c.accepted);
    EXPECT_EQ(page_.runner.commands.size(), c.tool_exists ? 1u : 0u);
    EXPECT_EQ(reports_, c.accepted ? std::vector<Report>{} : std::vector<Report>{running});
    EXPECT_EQ(Present(dir + "/bin/tarvenix"), !c.accepted);
    // A refusal empties nothing, so a probe copy beside the marker can only be missing here if the
    // probe cleans up after itself.
    EXPECT_FALSE(Present(dir + "/plugins/filemanager.jar1"));
  }
  // While the product runs the user can close it and try again, so only a report is made and the
  // installer goes on.
  EXPECT_FALSE(page_.exit.status());
}

TEST_F(InstallationRightsTest, RealOpenFilesToolSeesTheMarkerHeldOpen) {
  std::vector<std::string> tools = InstallationRights::DefaultOpenFilesTools();
  bool any = false;
  for (const std::string& tool : tools) any = any || Present(tool);
  if (!any) GTEST_SKIP() << "no lsof on this system";

  RealProcessRunner runner;
  const std::string dir = tmp_.Path("in use dir");
  MakeEarlierInstallation(dir, {"plugins/filemanager.jar", "bin/tarvenix"});
  // The fixture's Check is tied to the fake runner, so this one builds its own object with the
  // real runner and the default tools.
  auto check = [&] {
    InstallationRights rights(data_.properties, runner, page_.logger, page_.exit, "Tarvenix");
    return rights.Check(dir, [this](const std::string& title, const std::string& text) {
      reports_.push_back({title, text});
    });
  };
  {
    // This test process is the running product.
    ScopedFd held(::open((dir + "/plugins/filemanager.jar").c_str(), O_RDONLY | O_CLOEXEC));
    // The descriptor closes at the end of this block, and the second check relies on that to find
    // the marker unused.
    ASSERT_TRUE(held.valid());
    EXPECT_FALSE(check());
    EXPECT_THAT(reports_, ElementsAre(Report{kUninstallationErrorTitle, kProductRunningText}));
    EXPECT_TRUE(Present(dir + "/bin/tarvenix"));
  }
  reports_.clear();
  EXPECT_TRUE(check());
  EXPECT_TRUE(reports_.empty());
  EXPECT_FALSE(Present(dir));
}

// A failed copy is taken as missing rights. Check reports it, requests kExitFailed and returns
// before anything is removed; the probe has not run the tool at that point either.
TEST_F(InstallationRightsTest, NoProbeCopyEndsTheInstallerAndDeletesNothing) {
  const std::string dir = tmp_.Path("Tarvenix");
  // A non-empty directory where the copy goes cannot be replaced, not even
  // by root.
  MakeEarlierInstallation(
      dir, {"plugins/filemanager.jar", "plugins/filemanager.jar1/x", "bin/tarvenix"});
  EXPECT_FALSE(Check(dir, Tools()));
  EXPECT_THAT(reports_, ElementsAre(Report{kUninstallationErrorTitle, kInsufficientRightsText}));
  EXPECT_EQ(page_.exit.status(), kExitFailed);
  EXPECT_TRUE(page_.runner.commands.empty());
  EXPECT_TRUE(Present(dir + "/bin/tarvenix"));
}

// The place of the probe copy is taken by a link to a file outside the installation. Opening it
// for writing would overwrite "precious", so the link itself has to be replaced. The removal that
// follows must not reach the target either.
TEST_F(InstallationRightsTest, ProbeCopyReplacesALinkWithoutWritingThroughIt) {
  const std::string victim = tmp_.Path("victim.txt");
  test::WriteFile(victim, "precious");
  const std::string dir = tmp_.Path("Tarvenix");
  MakeEarlierInstallation(dir, {"plugins/filemanager.jar"});
  std::filesystem::create_symlink(victim, dir + "/plugins/filemanager.jar1");
  EXPECT_TRUE(Check(dir, Tools()));
  EXPECT_EQ(test::ReadFile(victim), "precious");
  EXPECT_FALSE(Present(dir));
}

// The chosen path is opened through the link, so the entries of `real` go, all but
// "extra_templates". The final rmdir is skipped for a link, which therefore stays and still leads
// to the directory the user picked. No marker or record is needed, as those are checked by the
// caller.
TEST(RemoveEarlierInstallationTest, AChosenLinkKeepsItselfAndLosesItsContent) {
  test::TempDir tmp;
  const std::string real = tmp.Path("real");
  MakeTree(real, {"a", "b/c", "extra_templates/t"});
  const std::string link = tmp.Path("chosen");
  std::filesystem::create_symlink(real, link);
  RemoveEarlierInstallation(link);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(TreeOf(real), (std::set<std::string>{"extra_templates", "extra_templates/t"}));
}

}  // namespace
}  // namespace tarvenix
