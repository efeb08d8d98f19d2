#include "framework/uninstall/uninstaller_deletion.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "common/tree_removal.h"
#include "framework/uninstall/uninstaller_command_line.h"

namespace tarvenix {
namespace {

using test::TempDir;
using test::WriteFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Records every call; optional hooks act at the listener's points.
class RecordingListener : public UninstallerListener {
 public:
  bool Initialise(std::string*) override { return true; }
  bool IsFileListener() override { return file_listener; }
  bool BeforeDelete(std::vector<std::string>& files, ProgressListener*, std::string* err) override {
    calls.push_back("before");
    seen_before = files;
    existed_before = true;
    for (const std::string& f : files) existed_before = existed_before && PathExists(f);
    if (refuse) {
      *err = "refused";
      return false;
    }
    return true;
  }
  bool BeforeDeleteFile(const std::string& path, std::string*) override {
    calls.push_back("before " + path);
    return true;
  }
  bool AfterDeleteFile(const std::string& path, std::string*) override {
    calls.push_back("after " + path);
    if (after_file) after_file(path);
    return true;
  }
  bool AfterDelete(std::vector<std::string>& files, ProgressListener*, std::string*) override {
    calls.push_back("after all");
    if (after_all) after_all(files);
    return true;
  }

  bool file_listener = true;
  bool refuse = false;
  std::function<void(const std::string&)> after_file;
  std::function<void(std::vector<std::string>&)> after_all;
  std::vector<std::string> calls;
  std::vector<std::string> seen_before;
  bool existed_before = false;
};

class UninstallerDeletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = tmp.Path("inst dir");
    WriteFile(root + "/a/one.txt", "1");
    WriteFile(root + "/a/b/two.txt", "2");
    WriteFile(root + "/unlogged/three.txt", "3");
    log.install_path = root;
    log.files = {root, root + "/a", root + "/a/one.txt", root + "/a/b", root + "/a/b/two.txt"};
  }
  bool Delete(std::vector<UninstallerListener*> listeners, const std::string& menu_dir = "") {
    Logger logger;
    MenuEntries menu{menu_dir, {"product.desktop", "uninstall.desktop"}};
    return DeleteInstallation(log, menu, listeners, nullptr, logger, &report, &err);
  }

  TempDir tmp;
  std::string root;
  InstallLog log;
  UninstallReport report;
  std::string err;
};

TEST_F(UninstallerDeletionTest, CallsListenersAroundDescendingDeletionAndEmptiesTheDirectory) {
  RecordingListener l;
  ASSERT_TRUE(Delete({&l})) << err;
  EXPECT_TRUE(l.existed_before);
  EXPECT_THAT(l.seen_before, ElementsAre(root + "/a/one.txt", root + "/a/b/two.txt", root + "/a/b",
                                         root + "/a", root));
  ASSERT_EQ(l.calls.size(), 12u);
  EXPECT_EQ(l.calls[0], "before");
  EXPECT_EQ(l.calls[1], "before " + root + "/a/one.txt");
  EXPECT_EQ(l.calls[2], "after " + root + "/a/one.txt");
  EXPECT_EQ(l.calls[11], "after all");
  EXPECT_FALSE(PathExists(root + "/a"));
  EXPECT_TRUE(report.left_behind.empty());
  EXPECT_TRUE(report.refused.empty());
  // The one top-level entry the log knows nothing of stays, and says so.
  EXPECT_EQ(test::ReadFile(root + "/unlogged/three.txt"), "3");
  EXPECT_THAT(report.kept,
              ElementsAre(root + "/unlogged: not put there by the installation; kept"));
}

// The final clean-up takes below the installation's own top-level entries
// whatever is there, and at the top level only those entries.
TEST_F(UninstallerDeletionTest, KeepsTopLevelEntriesTheLogDoesNotAccountFor) {
  WriteFile(tmp.Path("elsewhere/target.txt"), "keep");
  struct Entry {
    std::string path;  // below root
    bool kept;
  } entries[] = {
      {"notes.txt", true},                 // the user's file next to the product
      {"projects/board.ioc", true},        // the user's directory
      {".hidden", true},                   // hidden names are no exception
      {"a/extra_templates/t.xml", false},  // left-over layout under a logged entry
      {"a/b/user-added.txt", false},       // added later under a logged entry
  };
  for (const Entry& e : entries) WriteFile(root + "/" + e.path, "x");
  ASSERT_EQ(::symlink(tmp.Path("elsewhere").c_str(), (root + "/shortcut").c_str()), 0);
  DeleteRecursively(root + "/unlogged");
  RecordingListener l;
  ASSERT_TRUE(Delete({&l})) << err;
  for (const Entry& e : entries) {
    EXPECT_EQ(PathExists(root + "/" + e.path), e.kept) << e.path;
  }
  EXPECT_FALSE(PathExists(root + "/a"));
  EXPECT_TRUE(PathExists(root + "/shortcut"));
  EXPECT_EQ(test::ReadFile(tmp.Path("elsewhere/target.txt")), "keep");
  EXPECT_THAT(report.kept,
              ElementsAre(HasSubstr(root + "/.hidden: "), HasSubstr(root + "/notes.txt: "),
                          HasSubstr(root + "/projects: "), HasSubstr(root + "/shortcut: ")));
  // The directory stays for them: that is no failure to report.
  EXPECT_TRUE(report.left_behind.empty());

  // With nothing of the user's left, the directory goes as well.
  for (const char* name : {"notes.txt", "projects", ".hidden", "shortcut"}) {
    DeleteRecursively(root + "/" + name);
  }
  WriteFile(root + "/a/one.txt", "1");
  WriteFile(root + "/a/late/extra.txt", "x");
  ASSERT_TRUE(Delete({&l})) << err;
  EXPECT_FALSE(PathExists(root));
  EXPECT_TRUE(report.kept.empty());
}

TEST_F(UninstallerDeletionTest, NoFileCallsWhenNotAFileListener) {
  RecordingListener l;
  l.file_listener = false;
  ASSERT_TRUE(Delete({&l})) << err;
  EXPECT_THAT(l.calls, ElementsAre("before", "after all"));
}

TEST_F(UninstallerDeletionTest, AListenerThatRefusesStopsBeforeAnythingIsDeleted) {
  RecordingListener first, second;
  first.refuse = true;
  EXPECT_FALSE(Delete({&first, &second}));
  EXPECT_EQ(err, "refused");
  EXPECT_TRUE(second.calls.empty());
  EXPECT_TRUE(PathExists(root + "/a/b/two.txt"));
}

TEST_F(UninstallerDeletionTest, NeverDeletesOutsideTheInstallationDirectory) {
  WriteFile(tmp.Path("outside/keep.txt"), "keep");
  WriteFile(tmp.Path("outside/deep/keep.txt"), "keep");
  WriteFile(tmp.Path("inst dir-sibling/keep.txt"), "keep");
  ASSERT_EQ(::symlink(tmp.Path("outside").c_str(), (root + "/link").c_str()), 0);
  ASSERT_EQ(::symlink(tmp.Path("outside/keep.txt").c_str(), (root + "/filelink").c_str()), 0);
  struct Case {
    const char* label;
    std::string path;
    std::string why;
  } cases[] = {
      {"outside", tmp.Path("outside/keep.txt"), "outside the installation directory"},
      {"sibling with the same prefix", tmp.Path("inst dir-sibling/keep.txt"), "outside"},
      {"dot-dot out", root + "/a/../../outside/keep.txt", "outside"},
      {"through a link", root + "/link/keep.txt", "symbolic link " + root + "/link"},
      {"deep through a link", root + "/link/deep/keep.txt", "symbolic link"},
      {"parent of the directory", tmp.path(), "outside"},
  };
  for (const Case& c : cases) log.files.push_back(c.path);
  log.files.push_back(root + "/link");      // the link itself may go
  log.files.push_back(root + "/filelink");  // so may a link to a file
  RecordingListener l;
  ASSERT_TRUE(Delete({&l})) << err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_THAT(l.seen_before, ::testing::Not(::testing::Contains(c.path)));
    EXPECT_THAT(report.refused, ::testing::Contains(HasSubstr(c.path + ": "))) << c.why;
  }
  EXPECT_EQ(test::ReadFile(tmp.Path("outside/keep.txt")), "keep");
  EXPECT_EQ(test::ReadFile(tmp.Path("outside/deep/keep.txt")), "keep");
  EXPECT_EQ(test::ReadFile(tmp.Path("inst dir-sibling/keep.txt")), "keep");
  for (const char* logged : {"/a", "/link", "/filelink"}) {
    EXPECT_FALSE(PathExists(root + logged)) << logged;
  }
}

TEST_F(UninstallerDeletionTest, ALinkSwappedInDuringTheDeletionIsNotFollowed) {
  WriteFile(tmp.Path("outside/two.txt"), "keep");
  RecordingListener l;
  // Once one.txt is gone, a/b becomes a link to the outside directory.
  l.after_file = [&](const std::string& path) {
    if (path != root + "/a/one.txt") return;
    DeleteRecursively(root + "/a/b");
    ASSERT_EQ(::symlink(tmp.Path("outside").c_str(), (root + "/a/b").c_str()), 0);
  };
  ASSERT_TRUE(Delete({&l})) << err;
  EXPECT_EQ(test::ReadFile(tmp.Path("outside/two.txt")), "keep");
  EXPECT_THAT(report.refused, ElementsAre(HasSubstr(root + "/a/b/two.txt: reached through")));
}

TEST_F(UninstallerDeletionTest, MenuEntriesOfTheUserMayBeLoggedAndNothingElseBesideThem) {
  std::string menu = tmp.Path("home/.local/share/applications");
  struct Entry {
    std::string name;  // below the menu directory
    bool deleted;
  } entries[] = {
      {"product.desktop", true},        {"uninstall.desktop", true}, {"other.txt", false},
      {"someone-elses.desktop", false},  // a menu entry, but not the product's
      {"sub/product.desktop", false},
  };
  for (const Entry& e : entries) {
    WriteFile(menu + "/" + e.name, "[Desktop Entry]\n");
    log.files.push_back(menu + "/" + e.name);
  }
  RecordingListener l;
  ASSERT_TRUE(Delete({&l}, menu)) << err;
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    EXPECT_NE(PathExists(menu + "/" + e.name), e.deleted);
    EXPECT_EQ(std::count_if(
                  report.refused.begin(), report.refused.end(),
                  [&](const std::string& r) { return r.starts_with(menu + "/" + e.name + ": "); }),
              e.deleted ? 0 : 1);
  }
}

TEST_F(UninstallerDeletionTest, ReportsWhatSurvivedUnlessAListenerTookItOut) {
  std::string menu = tmp.Path("apps");
  std::string entry = menu + "/product.desktop";
  WriteFile(entry, "x");
  log.files.push_back(entry);
  for (bool taken_out : {false, true}) {
    SCOPED_TRACE(taken_out);
    WriteFile(root + "/a/one.txt", "1");
    RecordingListener l;
    // Standing in for a deletion that failed: the entry is back at once.
    l.after_file = [&](const std::string& path) {
      if (path == entry) WriteFile(entry, "x");
    };
    if (taken_out) {
      l.after_all = [&](std::vector<std::string>& files) {
        std::erase_if(files, [](const std::string& f) { return PathExists(f); });
      };
    }
    ASSERT_TRUE(Delete({&l}, menu)) << err;
    if (taken_out) {
      EXPECT_TRUE(report.left_behind.empty());
    } else {
      EXPECT_THAT(report.left_behind, ElementsAre(entry));
    }
  }
}

TEST_F(UninstallerDeletionTest, RefusesALogWithoutAUsableDirectory) {
  for (const char* bad : {"", "/", "//", "/a/..", "relative/dir"}) {
    SCOPED_TRACE(bad);
    log.install_path = bad;
    RecordingListener l;
    EXPECT_FALSE(Delete({&l}));
    EXPECT_THAT(err, HasSubstr("nothing was deleted"));
    EXPECT_TRUE(l.calls.empty());
  }
  EXPECT_TRUE(PathExists(root + "/a/one.txt"));
}

TEST(UninstallerCommandLineTest, Options) {
  UninstallerCommandLine cl;
  std::string err;
  ASSERT_TRUE(ParseUninstallerCommandLine({"-f", "-console"}, &cl, &err));
  EXPECT_TRUE(cl.force);
  EXPECT_TRUE(cl.console);
  ASSERT_TRUE(ParseUninstallerCommandLine({}, &cl, &err));
  EXPECT_FALSE(cl.force);
  EXPECT_FALSE(ParseUninstallerCommandLine({"-c", "--force"}, &cl, &err));
  EXPECT_EQ(err, "Unknown uninstaller argument: --force");
}

TEST(TreeRemovalTest, RemovesLinksWithoutFollowingThem) {
  TempDir tmp;
  WriteFile(tmp.Path("target/keep.txt"), "keep");
  WriteFile(tmp.Path("tree/x/y.txt"), "y");
  ASSERT_EQ(::symlink(tmp.Path("target").c_str(), tmp.Path("tree/x/link").c_str()), 0);
  ASSERT_EQ(::symlink(tmp.Path("target").c_str(), tmp.Path("top-link").c_str()), 0);
  EXPECT_TRUE(DeleteRecursively(tmp.Path("tree")));
  EXPECT_TRUE(DeleteRecursively(tmp.Path("top-link")));
  EXPECT_TRUE(DeleteRecursively(tmp.Path("missing")));
  EXPECT_FALSE(PathExists(tmp.Path("tree")));
  EXPECT_FALSE(PathExists(tmp.Path("top-link")));
  EXPECT_EQ(test::ReadFile(tmp.Path("target/keep.txt")), "keep");
}

}  // namespace
}  // namespace tarvenix
