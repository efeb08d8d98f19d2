/*
 * Runs InstallationRollback on real files in temporary directories. Each test lays out a starting
 * state, calls Begin and Watch, writes what an installation would write, and then checks what
 * RollBack or Commit leaves behind. The order matters: Begin and Watch record the disk as it is
 * when they are called, so a file made earlier counts as found and one made later as the run's
 * own.
 */
#include "framework/install/installation_rollback.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "common/test_support.h"

namespace tarvenix {
namespace {

namespace fs = std::filesystem;

// Every path below `root`, relative, links not followed.
std::set<std::string> Tree(const std::string& root) {
  std::set<std::string> paths;
  // A missing root gives an empty set; the directory iterator below would throw on it.
  if (!fs::exists(fs::symlink_status(root))) return paths;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    paths.insert(fs::relative(it->path(), root).string());
  }
  return paths;
}

void MakeFile(const std::string& path, const std::string& data) {
  fs::create_directories(fs::path(path).parent_path());
  test::WriteFile(path, data);
}

struct Case {
  const char* name;
  // What is there before the run, then what the run writes; both get the
  // scratch root, and the installation directory is root + "/a/b/inst".
  std::function<void(const std::string& root)> before;
  std::function<void(const std::string& root)> run;
};

// Whatever the run wrote, the scratch space is afterwards exactly as before:
// the installation directory, its parents, and what lies outside them.
TEST(InstallationRollbackTest, LeavesEverythingAsItWasFound) {
  // In the first case neither a, a/b nor a/b/inst exists at Begin, so a/b and then a must go again
  // after the installation directory. In the others the directory is there already, and only
  // entries missing from the noted set are removed: db stays, for example, while db/mcu goes with
  // its content.
  const Case cases[] = {
      {"a new directory with new parents",
       [](const std::string& root) { fs::create_directories(root); },
       [](const std::string& root) {
         MakeFile(root + "/a/b/inst/plugins/x.jar", "x");
         MakeFile(root + "/a/b/inst/Tarvenix", "t");
       }},
      {"accepted content kept, new entries in and beside it removed",
       [](const std::string& root) {
         MakeFile(root + "/a/b/inst/db/extra_templates/mine.xml", "user's");
         MakeFile(root + "/a/b/inst/notes.txt", "user's notes");
       },
       [](const std::string& root) {
         MakeFile(root + "/a/b/inst/db/extra_templates/shipped.xml", "s");
         MakeFile(root + "/a/b/inst/db/mcu/families.xml", "f");
         MakeFile(root + "/a/b/inst/jre/bin/java", "j");
       }},
      {"an empty directory that existed stays, its parents too",
       [](const std::string& root) { fs::create_directories(root + "/a/b/inst"); },
       [](const std::string& root) { MakeFile(root + "/a/b/inst/help/h.pdf", "h"); }},
      {"a link the run made is removed, not followed",
       [](const std::string& root) {
         MakeFile(root + "/outside/keep.txt", "keep");
         fs::create_directories(root + "/a/b/inst");
       },
       [](const std::string& root) {
         // The link is unlinked as an entry of its own. Were it entered like a directory,
         // outside/keep.txt would be deleted and the trees would differ.
         fs::create_directory_symlink(root + "/outside", root + "/a/b/inst/link");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string root = dir.Path("root");
    c.before(root);
    const std::set<std::string> before = Tree(root);
    // Tree compares names only, so the bytes are kept as well; a kept file that came back emptied
    // or altered would otherwise pass.
    std::map<std::string, std::string> contents;
    for (const std::string& p : before) {
      if (fs::is_regular_file(fs::symlink_status(root + "/" + p))) {
        contents[p] = test::ReadFile(root + "/" + p);
      }
    }

    InstallationRollback rollback;
    rollback.Begin(root + "/a/b/inst");
    c.run(root);
    ASSERT_TRUE(rollback.pending());
    std::vector<std::string> left;
    EXPECT_TRUE(rollback.RollBack(&left));
    EXPECT_THAT(left, ::testing::IsEmpty());
    EXPECT_EQ(Tree(root), before);
    for (const auto& [p, data] : contents) EXPECT_EQ(test::ReadFile(root + "/" + p), data) << p;
  }
}

TEST(InstallationRollbackTest, WatchedFilesOutsideAreRestoredOrRemoved) {
  test::TempDir dir;
  const std::string home = dir.Path("home");
  const std::string entry = home + "/.local/share/applications/product.desktop";
  const std::string marker = home + "/.plugin/installed";
  MakeFile(entry, "[Desktop Entry]\nName=earlier\n");
  // An unwatched neighbour keeps the shared directory from being empty and must come through
  // untouched.
  MakeFile(home + "/.local/share/applications/other.desktop", "other");
  const std::set<std::string> before = Tree(home);

  InstallationRollback rollback;
  rollback.Watch(entry);  // before Begin: noted at Begin
  rollback.Begin(dir.Path("inst"));
  // Neither the marker nor .plugin exists yet, so .plugin is noted as a missing directory and has
  // to disappear together with the file.
  rollback.Watch(marker);
  MakeFile(entry, "[Desktop Entry]\nName=new\n");
  MakeFile(marker, "version 1");
  MakeFile(dir.Path("inst/Tarvenix"), "t");

  EXPECT_TRUE(rollback.RollBack(nullptr));
  EXPECT_EQ(Tree(home), before);
  EXPECT_EQ(test::ReadFile(entry), "[Desktop Entry]\nName=earlier\n");
  EXPECT_FALSE(fs::exists(dir.Path("inst")));
}

TEST(InstallationRollbackTest, ACommittedInstallationStays) {
  test::TempDir dir;
  const std::string marker = dir.Path("home/.plugin/installed");
  InstallationRollback rollback;
  rollback.Begin(dir.Path("inst"));
  rollback.Watch(marker);
  MakeFile(dir.Path("inst/Tarvenix"), "t");
  MakeFile(marker, "m");
  rollback.Commit();
  EXPECT_FALSE(rollback.pending());
  // After Commit nothing is pending, so RollBack returns true before touching a file: true means
  // that nothing was left unrestored, not that something was removed.
  EXPECT_TRUE(rollback.RollBack(nullptr));
  EXPECT_EQ(test::ReadFile(dir.Path("inst/Tarvenix")), "t");
  EXPECT_EQ(test::ReadFile(marker), "m");
}

}  // namespace
}  // namespace tarvenix
