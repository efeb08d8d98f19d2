/*
 * Runs the unpack step on small installers written to a temporary directory and checks the printed
 * lines, the exit status and the files left on disk. StepRun builds the installer, opens a session
 * on it and wires an InstallerContext to its own members; a test adds a rollback or a failing file
 * system where it needs one. The rollback tests go on to EndUnfinishedInstallation, since the step
 * itself only reports the failure and the taking back happens there.
 */
#include "framework/install/unpack_step.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "common/file_system.h"
#include "common/test_support.h"
#include "framework/base/real_process_runner.h"
#include "framework/console/scripted_console.h"
#include "framework/install/installation_end.h"
#include "framework/install/installation_rollback.h"
#include "framework/unpack/installer_fixture_test_support.h"
#include "framework/unpack/unpacker_test_support.h"

namespace tarvenix {
namespace {

using ::testing::ElementsAre;

test::FixtureFile File(const std::string& target, const std::string& data) {
  test::FixtureFile file;
  file.target = target;
  file.data = data;
  return file;
}

test::FixtureInstaller TwoPacks() {
  test::FixtureInstaller installer;
  test::FixturePack core;
  core.name = "Core";
  core.files = {File("Tarvenix", "launcher bytes")};
  test::FixturePack hidden;
  // Hidden packs still count in the "(i/n)" of the progress lines, but their names are printed as
  // empty.
  hidden.name = "desktopfile";
  hidden.hidden = true;
  hidden.files = {File("share/x.desktop", "[Desktop Entry]\n")};
  installer.packs = {core, hidden};
  installer.langpack = test::ReadFile(test::SourcePath("resources/langpacks/eng.xml"));
  return installer;
}

// The context holds plain pointers to the members beside it, so a StepRun has to stay where it was
// built. The context's rollback and file system are left for the tests to set.
struct StepRun {
  test::TempDir dir;
  std::unique_ptr<test::FixtureSession> session;
  Logger logger;
  ExitRequest exit;
  test::ScriptedPrompt prompt;
  RealProcessRunner runner;
  InstallerContext context;

  explicit StepRun(const test::FixtureInstaller& installer) {
    std::string err;
    EXPECT_TRUE(test::WriteFixtureInstaller(installer, dir.Path("i.jar"), &err)) << err;
    session = test::FixtureSession::Open(dir.Path("i.jar"), dir.Path("inst"), &err);
    EXPECT_TRUE(session) << err;
    context.data = &session->data();
    context.logger = &logger;
    context.exit = &exit;
    context.prompt = &prompt;
    context.runner = &runner;
  }
};

TEST(UnpackStepTest, TheConsoleFormTellsEachPack) {
  StepRun run(TwoPacks());
  ASSERT_TRUE(run.session);
  run.session->data().messages.Set("com.bv.lumivane.install.QXInstallPanel.headline",
                                   "$APP_NAME Package installation");
  PanelRecord panel;
  panel.class_name = "com.bv.lumivane.install.QXInstallPanel";
  panel.panel_id = "install.panel";
  UnpackConsolePanel page(run.context, panel);
  ScriptedConsole console;
  EXPECT_TRUE(page.Run(run.session->data(), console));
  // The heading shows $APP_NAME replaced. The second pack is hidden, which leaves two spaces where
  // "desktopfile" would stand.
  EXPECT_THAT(console.OutputLines(),
              ElementsAre("Tarvenix Package installation", "[ Starting to unpack ]",
                          "[ Processing package: Core (1/2) ]", "[ Processing package:  (2/2) ]",
                          "[ Unpacking finished ]"));
  EXPECT_EQ(test::ReadFile(run.dir.Path("inst/Tarvenix")), "launcher bytes");
  EXPECT_TRUE(run.session->data().install_success);
  EXPECT_FALSE(run.exit.status());
}

TEST(UnpackStepTest, AFailedUnpackingIsToldAndEndsWithStatus4) {
  test::FixtureInstaller installer = TwoPacks();
  // Five bytes, where the pack's only file needs the 14 of "launcher bytes".
  installer.packs[0].stream_override = "short";  // less than its file
  StepRun run(installer);
  ASSERT_TRUE(run.session);
  std::vector<std::string> lines;
  // No `print` is passed, so no progress line can mix with the collected lines, even when the test
  // runs on a terminal.
  EXPECT_FALSE(RunUnpackStep(run.context, [&](const std::string& l) { lines.push_back(l); }));
  EXPECT_EQ(run.exit.status(), 4);
  ASSERT_EQ(run.prompt.messages.size(), 1u);
  EXPECT_EQ(run.prompt.messages[0].title, "Error");
  EXPECT_THAT(run.prompt.messages[0].message, ::testing::StartsWith("An error occured\n"));
  EXPECT_EQ(lines.front(), "[ Starting to unpack ]");
  EXPECT_THAT(lines, ::testing::Not(::testing::Contains("[ Unpacking finished ]")));
  EXPECT_FALSE(run.session->data().install_success);
}

// Gives the paths of files and directories below `root`, relative to it, and an empty set when
// `root` does not exist. Contents are not compared, so a test that cares about them has to read
// the files as well.
std::set<std::string> Tree(const std::string& root) {
  namespace fs = std::filesystem;
  std::set<std::string> paths;
  if (!fs::exists(fs::symlink_status(root))) return paths;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    paths.insert(fs::relative(it->path(), root).string());
  }
  return paths;
}

// Three packs: the first leaves a marker outside the installation directory
// through its program (as a plug-in's self-installation does), the second
// is large, the third runs a program of its own.
test::FixtureInstaller MarkerDataLast(const std::string& marker) {
  test::FixtureInstaller installer;
  test::FixturePack core;
  core.name = "Core";
  core.files = {
      File("Tarvenix", "launcher bytes"), File("plugins/a.jar", "jar"),
      File("bin/mark.sh", "#!/bin/sh\nmkdir -p \"$(dirname \"$1\")\" && echo on > \"$1\"\n"),
      File("db/extra_templates/shipped.xml", "<t/>")};
  // The script gets the marker as $1 and makes its parent directory too, so taking the run back
  // means removing both.
  ExecutableFileRecord mark;
  mark.path = "$INSTALL_PATH/bin/mark.sh";
  mark.keep_file = true;
  mark.arg_list = {marker};
  core.executables = {mark};
  test::FixturePack data;
  data.name = "Data";
  // Larger than the 300 * 1024 limit of the disk-full case, while the first pack's files are tiny.
  // The fault therefore falls inside this file, after the first pack's program has run.
  data.files = {File("data/big.bin", std::string(512 * 1024, 'd'))};
  test::FixturePack last;
  last.name = "Last";
  // Exits with 0 unless LAST_STATUS is set, so the same installer serves the failing and the
  // completed run.
  last.files = {File("bin/last.sh", "#!/bin/sh\nexit ${LAST_STATUS:-0}\n")};
  ExecutableFileRecord run_last;
  run_last.path = "$INSTALL_PATH/bin/last.sh";
  run_last.keep_file = true;
  last.executables = {run_last};
  installer.packs = {core, data, last};
  installer.langpack = test::ReadFile(test::SourcePath("resources/langpacks/eng.xml"));
  return installer;
}

// However the unpacking fails after it began writing, the run ends with
// status 4 and leaves the directory with the content it was accepted with,
// and nothing outside it.
TEST(UnpackStepTest, AFailedUnpackingIsTakenBack) {
  // Each case uses one kind of failure: a null `damaged_pack` damages nothing, and an empty
  // `fault` leaves the context without a failing file system.
  struct Case {
    const char* name;
    const char* damaged_pack;  // its stream cut short
    bool last_program_fails;
    std::optional<FaultInjectingFileSystem::Op> fault;
    uint64_t fault_after;
    int fault_error;
  };
  using Op = FaultInjectingFileSystem::Op;
  // The limits are chosen to let the first pack through. It needs two new directories, plugins and
  // bin, as db/extra_templates is there already, and it has four files. The limits of 2 for kMkdir
  // and 4 for kOpen are thus used up before data/big.bin, which needs a third directory and a
  // fifth file.
  const Case cases[] = {
      {"a damaged later pack", "Data", false, std::nullopt, 0, 0},
      {"a failing program of the last pack", nullptr, true, std::nullopt, 0, 0},
      {"the disk full inside the large file", nullptr, false, Op::kWrite, 300 * 1024, ENOSPC},
      {"a directory that cannot be made", nullptr, false, Op::kMkdir, 2, EACCES},
      {"a file that cannot be created", nullptr, false, Op::kOpen, 4, EIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir home;
    const std::string marker = home.Path(".plugin/installed");
    test::FixtureInstaller installer = MarkerDataLast(marker);
    for (test::FixturePack& pack : installer.packs) {
      // The null test must come first, because comparing a std::string with a null pointer is
      // undefined.
      if (c.damaged_pack && pack.name == c.damaged_pack) pack.stream_override = "short";
    }
    StepRun run(installer);
    ASSERT_TRUE(run.session);
    // Accepted content of the directory before the run.
    test::WriteFile(run.dir.Path("inst/db/extra_templates/mine.xml"), "user's");
    // Taken after the user's file is written and before the step runs. That file shares its
    // directory with the pack's shipped.xml, so the rollback cannot simply drop the directory.
    const std::set<std::string> before = Tree(run.dir.Path("inst"));
    std::optional<FaultInjectingFileSystem> fs;
    if (c.fault) fs.emplace(*c.fault, c.fault_after, c.fault_error);
    run.context.fs = fs ? &*fs : nullptr;
    InstallationRollback rollback;
    // The marker lies outside the installation directory, so the rollback has to be told of it,
    // and before the program creates it.
    rollback.Watch(marker);
    run.context.rollback = &rollback;
    // The script inherits this from the test process. It is unset straight after the run, before
    // any assertion can leave the loop, so that later cases and tests do not see it.
    if (c.last_program_fails) ::setenv("LAST_STATUS", "3", 1);

    std::vector<std::string> lines, told;
    const bool ok = RunUnpackStep(run.context, [&](const std::string& l) { lines.push_back(l); });
    ::unsetenv("LAST_STATUS");
    ASSERT_FALSE(ok);
    // Proves that the injected fault was reached and the run did not fail for some other reason.
    if (fs) EXPECT_TRUE(fs->failed());
    // The failure came after the first pack's program had run.
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_THAT(lines, ::testing::Not(::testing::Contains("[ Unpacking finished ]")));

    // The call passes 1 but gets 4 back: the status requested by the failed unpacking wins over
    // the argument.
    EXPECT_EQ(
        EndUnfinishedInstallation(run.context, 1, [&](const std::string& l) { told.push_back(l); }),
        4);
    EXPECT_THAT(told, ::testing::ElementsAre(::testing::HasSubstr("did not complete")));
    // Equal sets mean that new files and new directories are both gone. The next check adds that
    // the user's file kept its content.
    EXPECT_EQ(Tree(run.dir.Path("inst")), before);
    EXPECT_EQ(test::ReadFile(run.dir.Path("inst/db/extra_templates/mine.xml")), "user's");
    // An empty set shows that the .plugin directory made by the script went along with the marker.
    EXPECT_EQ(Tree(home.path()), std::set<std::string>{});
  }
}

// The counterpart of the test above: the same installer without a fault, with LAST_STATUS unset so
// that the last program exits with 0.
TEST(UnpackStepTest, ACompletedInstallationIsKept) {
  test::TempDir home;
  StepRun run(MarkerDataLast(home.Path(".plugin/installed")));
  ASSERT_TRUE(run.session);
  InstallationRollback rollback;
  run.context.rollback = &rollback;
  std::vector<std::string> lines;
  ASSERT_TRUE(RunUnpackStep(run.context, [&](const std::string& l) { lines.push_back(l); }));
  EXPECT_EQ(lines.back(), "[ Unpacking finished ]");
  // Commit comes before the end of the run is handled. The same call that took the failed runs
  // back then leaves the files and the marker in place and returns the 0 it was given.
  rollback.Commit();
  EXPECT_EQ(EndUnfinishedInstallation(run.context, 0, [](const std::string&) {}), 0);
  EXPECT_TRUE(std::filesystem::exists(run.dir.Path("inst/data/big.bin")));
  EXPECT_TRUE(std::filesystem::exists(home.Path(".plugin/installed")));
}

}  // namespace
}  // namespace tarvenix
