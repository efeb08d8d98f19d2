/*
 * Drives the listener's hooks directly against a real directory tree in a temporary directory,
 * with the process runner, prompt, registry and user interface replaced by test doubles. SetUp
 * builds the tree and the context; tests swap single context members before they create a checker.
 * AfterDelete does not delete the listed files itself, so tests that need them gone remove them
 * first, as the framework would. Windows cases run on the same file system by setting "os.name",
 * and they make backslashes part of ordinary file names.
 */
#include "runtime/uninstall_checker.h"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "archive/message_table.h"
#include "common/test_support.h"
#include "common/tree_removal.h"
#include "framework/base/in_memory_registry_handler.h"
#include "framework/console/console_prompt.h"
#include "framework/console/scripted_console.h"
#include "framework/uninstall/uninstaller_listener_factory.h"
#include "runtime/runtime_registrations.h"
#include "runtime/runtime_test_support.h"

namespace tarvenix {
namespace {

using test::FakeRunner;
using test::RecordingPrompt;
using test::TempDir;
using test::WriteFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A fabricated installation of the product at home/Brevalon/Halvoria/Tarvenix
// (a blank in the home's name on purpose) and a listener over fakes.
class UninstallCheckerTest : public ::testing::Test {
 protected:
  // Some tests call this again inside a loop to rebuild the tree and refill `files`, which
  // AfterDelete shortens. Each further call also adds another sink to the same logger, so a test
  // that counts log lines should not repeat it.
  void SetUp() override {
    home = tmp.Path("my home");
    dir = home + "/Brevalon/Halvoria/Tarvenix";
    probe = dir + "/plugins/filemanager.jar";
    WriteFile(probe, "jar");
    WriteFile(dir + "/db/mcu/families.xml", "<families/>");
    log.install_path = dir;
    // Descending, as the framework hands them over.
    files = {probe,           dir + "/plugins", dir + "/db/mcu/families.xml",
             dir + "/db/mcu", dir + "/db",      dir};
    // The log keeps its own copy, so it still names every path after AfterDelete has taken entries
    // out of `files`.
    log.files = files;
    properties.Set("os.name", "Linux");
    properties.Set("os.arch", "amd64");
    properties.Set("user.home", home);
    properties.Set("file.separator", "/");
    logger.AddSink(LogLevel::kFinest,
                   [this](LogLevel, const std::string& line) { log_lines.push_back(line); });
    context.log = &log;
    context.properties = &properties;
    context.logger = &logger;
    context.prompt = &prompt;
    context.runner = &runner;
    context.housekeeper = &housekeeper;
    context.exit = &exit;
    context.ui_style = &ui_style;
    context.ui = &ui;
    // lsof of the test: a file that exists stands for the tool.
    tool = tmp.Path("bin/lsof");
    WriteFile(tool, "", 0755);
    // The first tool does not exist, so the probe has to pass over it and use the second.
    options.open_files_tools = {tmp.Path("bin/missing-lsof"), tool};
    runner.answer = [](const std::vector<std::string>&, const ProcessRunner::Options&) {
      ProcessRunner::Result r;
      r.started = true;
      r.exit_code = 1;  // nobody holds the file
      return r;
    };
  }

  // The framework's deletion of the listed paths, as far as it succeeds.
  void DeleteListed() {
    // Works only because children come before their parents in the list. unlink fails on a
    // directory and rmdir then takes it if it is empty; a directory with unlisted content stays,
    // as in a real partial deletion.
    for (const std::string& f : files) {
      if (::unlink(f.c_str()) != 0) ::rmdir(f.c_str());
    }
  }

  TempDir tmp;
  std::string home, dir, probe, tool;
  InstallLog log;
  std::vector<std::string> files;
  SystemProperties properties;
  Logger logger;
  std::vector<std::string> log_lines;
  RecordingPrompt prompt;
  FakeRunner runner;
  Housekeeper housekeeper;
  ExitRequest exit;
  NoUiStyle ui_style;
  // Runs posted work at once and offers no window, which the retitle test relies on.
  InlineUninstallerUi ui;
  UninstallerContext context;
  UninstallChecker::Options options;
  std::string err;
};

TEST_F(UninstallCheckerTest, LinuxStartsWithoutRightsCheckAndIsNotPerUser) {
  // Off Windows the real rights check always says yes.
  UninstallChecker real(context, {});
  // Empty options leave `is_admin` unset, so this goes through the real AdminChecker.
  EXPECT_TRUE(real.Initialise(&err)) << err;
  EXPECT_FALSE(real.install_for_current_user());
  EXPECT_FALSE(exit.status());
}

TEST_F(UninstallCheckerTest, WindowsRightsCheckDependsOnThePerUserMarker) {
  properties.Set("os.name", "Windows 10");
  for (bool per_user : {false, true}) {
    SCOPED_TRACE(per_user);
    // Exit request and prompt are new in each round, so a refusal in the first cannot show up in
    // the second.
    ExitRequest fresh_exit;
    context.exit = &fresh_exit;
    RecordingPrompt fresh_prompt;
    context.prompt = &fresh_prompt;
    InMemoryRegistryHandler registry;
    context.registry = &registry;
    std::string marker = dir + "\\Uninstaller\\uninstall.bat";
    if (per_user) {
      WriteFile(marker, "");
    } else {
      ::unlink(marker.c_str());
    }
    // Rights are denied in both rounds, so the marker alone decides whether Initialise succeeds.
    options.is_admin = [] { return false; };
    UninstallChecker checker(context, options);
    EXPECT_EQ(checker.Initialise(&err), per_user);
    EXPECT_EQ(checker.install_for_current_user(), per_user);
    // The root is checked for the refused round too, because Initialise sets it before it looks at
    // the rights.
    EXPECT_EQ(registry.GetRoot(), per_user ? RegistryHandler::Root::kCurrentUser
                                           : RegistryHandler::Root::kLocalMachine);
    if (per_user) {
      EXPECT_FALSE(fresh_exit.status());
    } else {
      EXPECT_EQ(fresh_exit.status(), kExitFailed);
      ASSERT_EQ(fresh_prompt.messages.size(), 1u);
      EXPECT_EQ(fresh_prompt.messages[0].title, "Uninstallation error");
      EXPECT_EQ(fresh_prompt.messages[0].message,
                "Unsufficient rights to uninstall, please try as administrator");
    }
  }
}

TEST_F(UninstallCheckerTest, RunningProductStopsTheUninstallation) {
  // Exit status 0 means that lsof found a holder, 1 that it found none. A tool that is present but
  // cannot be started counts as running, so the uninstallation stops when the question stays open.
  struct Case {
    const char* label;
    int exit_code;
    bool started;
    bool running;
  } cases[] = {
      {"lsof finds a holder", 0, true, true},
      {"lsof finds none", 1, true, false},
      {"lsof cannot start", 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExitRequest fresh_exit;
    context.exit = &fresh_exit;
    RecordingPrompt fresh_prompt;
    context.prompt = &fresh_prompt;
    FakeRunner fresh_runner;
    context.runner = &fresh_runner;
    fresh_runner.answer = [&c](const std::vector<std::string>&, const ProcessRunner::Options&) {
      ProcessRunner::Result r;
      r.started = c.started;
      r.exit_code = c.exit_code;
      r.error = "cannot run";
      return r;
    };
    log_lines.clear();
    UninstallChecker checker(context, options);
    EXPECT_EQ(checker.BeforeDelete(files, nullptr, &err), !c.running);
    // The path reaches the tool as one argument, blanks and all.
    ASSERT_EQ(fresh_runner.commands.size(), 1u);
    EXPECT_THAT(fresh_runner.commands[0], ElementsAre(tool, probe));
    // Whatever the outcome, the probe file is back under its own name and its copy, the same name
    // with "1" appended, is gone.
    EXPECT_TRUE(PathExists(probe));
    EXPECT_FALSE(PathExists(probe + "1"));
    // The exit line is expected only from a tool that started.
    if (c.started) {
      EXPECT_THAT(log_lines, ::testing::Contains("INFO: " + tool + " " + probe + " exit " +
                                                 std::to_string(c.exit_code)));
    }
    if (c.running) {
      EXPECT_EQ(fresh_exit.status(), kExitFailed);
      ASSERT_EQ(fresh_prompt.messages.size(), 1u);
      EXPECT_EQ(fresh_prompt.messages[0].title, "Uninstallation error");
      EXPECT_EQ(fresh_prompt.messages[0].message,
                "Tarvenix is running, please close all instances before uninstalling");
    } else {
      EXPECT_FALSE(fresh_exit.status());
      EXPECT_TRUE(fresh_prompt.messages.empty());
    }
  }
}

TEST_F(UninstallCheckerTest, ProbeEdgeCases) {
  {
    SCOPED_TRACE("no open-files tool: not running");
    // A tool that does not exist is skipped and the product counts as not running, unlike a tool
    // that exists but fails to start. The option stays set for the blocks below, so the two about
    // the copy get their results without running a tool.
    options.open_files_tools = {tmp.Path("bin/none")};
    UninstallChecker checker(context, options);
    EXPECT_TRUE(checker.BeforeDelete(files, nullptr, &err));
    EXPECT_TRUE(runner.commands.empty());
  }
  {
    SCOPED_TRACE("no probe file listed: no check");
    std::vector<std::string> other = {dir + "/db", dir};
    UninstallChecker checker(context, options);
    EXPECT_TRUE(checker.BeforeDelete(other, nullptr, &err));
    EXPECT_TRUE(runner.commands.empty());
  }
  {
    SCOPED_TRACE("an older copy that is a link is replaced, its target untouched");
    WriteFile(tmp.Path("victim"), "mine");
    // The link sits exactly where the copy goes. Had the copy been written through it, the target
    // would hold "jar" instead of "mine".
    ASSERT_EQ(::symlink(tmp.Path("victim").c_str(), (probe + "1").c_str()), 0);
    UninstallChecker checker(context, options);
    EXPECT_TRUE(checker.BeforeDelete(files, nullptr, &err));
    EXPECT_EQ(test::ReadFile(tmp.Path("victim")), "mine");
    EXPECT_FALSE(PathExists(probe + "1"));
  }
  {
    SCOPED_TRACE("the copy cannot be made: the rights message");
    // A non-empty directory where the copy goes defeats even root.
    WriteFile(probe + "1/inside", "x");
    UninstallChecker checker(context, options);
    EXPECT_FALSE(checker.BeforeDelete(files, nullptr, &err));
    // A copy that fails is reported as missing rights, not as a running product.
    EXPECT_EQ(err, "Unsufficient rights to uninstall, please try as administrator");
    EXPECT_EQ(exit.status(), kExitFailed);
    EXPECT_TRUE(PathExists(probe));
  }
}

// A half-removed installation: whatever took the probe file (or its
// directory) away, nothing can be holding it, so the uninstallation goes on.
TEST_F(UninstallCheckerTest, AMissingProbeFileMeansNotRunning) {
  for (const char* gone : {"file", "directory"}) {
    SCOPED_TRACE(gone);
    // Rebuilds the tree, since the round before removed part of it.
    SetUp();
    // Wrapping `gone` in a string compares the text; comparing the bare pointers would not.
    DeleteRecursively(std::string(gone) == "file" ? probe : dir + "/plugins");
    ExitRequest fresh_exit;
    context.exit = &fresh_exit;
    RecordingPrompt fresh_prompt;
    context.prompt = &fresh_prompt;
    UninstallChecker checker(context, options);
    EXPECT_TRUE(checker.BeforeDelete(files, nullptr, &err)) << err;
    EXPECT_FALSE(fresh_exit.status());
    EXPECT_TRUE(fresh_prompt.messages.empty());
    // The attempt must not leave a copy behind even though there was nothing to copy.
    EXPECT_FALSE(PathExists(probe + "1"));
  }
}

TEST_F(UninstallCheckerTest, WindowsProbeMovesTheCopyBackAndFindsTheUninstallName) {
  properties.Set("os.name", "Windows 10");
  InMemoryRegistryHandler registry;
  context.registry = &registry;
  std::string list = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  // This entry has the right prefix but another directory, so the prefix alone must not be enough.
  // The next one names `dir` and has to win although it is not the first.
  ASSERT_TRUE(registry.SetValue(list + "Tarvenix", "UninstallString",
                                RegistryValue::String("javaw -jar C:\\Other\\u.jar"), &err));
  ASSERT_TRUE(registry.SetValue(list + "Tarvenix(1)", "UninstallString",
                                RegistryValue::String("javaw -jar " + dir + "\\u.jar"), &err));
  UninstallChecker checker(context, options);
  EXPECT_TRUE(checker.BeforeDelete(files, nullptr, &err)) << err;
  // On Windows the check uses no open-files tool; moving the file away and back takes its place.
  EXPECT_TRUE(runner.commands.empty());
  EXPECT_EQ(test::ReadFile(probe), "jar");
  EXPECT_FALSE(PathExists(probe + "1"));
  // The probe is `dir` + "/plugins/filemanager.jar", and two levels up is `dir`. Its forward
  // slashes are accepted because Windows paths may use either separator.
  EXPECT_EQ(registry.GetUninstallName(), "Tarvenix(1)");
}

TEST_F(UninstallCheckerTest, ConfigurationQuestion) {
  MessageTable messages;
  messages.Set("ConsoleInstaller.yesNo", "Enter Y for Yes, N for No:");
  struct Case {
    const char* label;
    bool present;
    std::vector<std::string> input;
    bool kept;
  } cases[] = {
      {"absent: not asked", false, {"y"}, false},      {"No keeps it", true, {"n"}, true},
      {"Enter answers No", true, {""}, true},          {"end of input answers No", true, {}, true},
      {"Yes deletes it", true, {"maybe", "Y"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string config = home + "/.tarvenix";
    // Clears what the case before left, since some cases keep the directory.
    DeleteRecursively(config);
    if (c.present) WriteFile(config + "/proxy.properties", "p");
    ScriptedConsole console(c.input);
    ConsolePrompt console_prompt(console, messages);
    context.prompt = &console_prompt;
    // The listed path never existed, so removing it as the last path does nothing. Its parent is
    // not the maker's directory and the list holds no probe, so the installation survives for the
    // next case.
    std::vector<std::string> list = {dir + "/gone"};
    UninstallChecker checker(context, options);
    EXPECT_TRUE(checker.AfterDelete(list, nullptr, &err));
    if (!c.present) {
      // Nothing was asked, and `kept` has no meaning for this case.
      EXPECT_TRUE(console.prompts().empty());
      continue;
    }
    EXPECT_THAT(console.output(),
                HasSubstr("Do you want to delete " + config +
                          "\nWarning you will loose all your Tarvenix proxy and updater "
                          "configuration\n"));
    EXPECT_EQ(PathExists(config), c.kept);
  }
}

TEST_F(UninstallCheckerTest, CleanUpRemovesTheInstallationAndEmptyMakerDirectoriesAtExit) {
  for (bool other_content : {false, true}) {
    SCOPED_TRACE(other_content);
    SetUp();
    if (other_content) WriteFile(home + "/Brevalon/Other/keep.txt", "keep");
    // The unlisted file keeps "db", and with it `dir`, alive through DeleteListed. It has to go
    // all the same, because it lies below "db", a top-level entry that the log names.
    WriteFile(dir + "/db/unlisted.txt", "left by the product");
    DeleteListed();
    UninstallChecker checker(context, options);
    ASSERT_TRUE(checker.AfterDelete(files, nullptr, &err));
    // `dir` is the last path of the list, so it is swept at once. Its parent "Halvoria" is not the
    // maker's directory and is left to the clean-up registered for the deleted families.xml.
    EXPECT_FALSE(PathExists(dir));
    EXPECT_TRUE(PathExists(home + "/Brevalon/Halvoria"));  // only at exit
    housekeeper.RunCleanups();
    EXPECT_FALSE(PathExists(home + "/Brevalon/Halvoria"));
    // The exit clean-up uses rmdir, so other content keeps "Brevalon". It reaches two directories
    // only, which is why the home stays in both rounds.
    EXPECT_EQ(PathExists(home + "/Brevalon"), other_content);
    EXPECT_TRUE(PathExists(home));
    // Leaves nothing of this round behind for the next SetUp.
    DeleteRecursively(home);
  }
}

// Whichever step reaches the installation directory (the last path, or the
// probe's grandparent), what the user keeps next to the product stays.
TEST_F(UninstallCheckerTest, CleanUpKeepsTopLevelEntriesTheLogDoesNotAccountFor) {
  // The first list ends with `dir`, so the last-path step reaches it. The second ends with
  // "plugins" and does not name `dir`, so only the two steps up from the probe file can lead
  // there.
  struct Case {
    const char* label;
    std::vector<std::string> list;
  } cases[] = {
      {"as the last path", {dir + "/db/mcu/families.xml", dir + "/db", dir}},
      {"as the probe's grandparent", {dir + "/plugins/filemanager.jar", dir + "/plugins"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    // The sweep decides by the log, so the log has to carry the same list that is handed to
    // AfterDelete.
    log.files = c.list;
    WriteFile(dir + "/db/extra_templates/t.xml", "layout found at installation");
    WriteFile(dir + "/my projects/board.ioc", "the user's");
    WriteFile(dir + "/notes.txt", "the user's");
    // The framework's deletion, as far as it gets, comes first.
    for (const std::string& path : c.list) {
      if (::unlink(path.c_str()) != 0) ::rmdir(path.c_str());
    }
    UninstallChecker checker(context, options);
    // A copy, because AfterDelete removes entries from the list it is given and the loop below
    // needs them all.
    std::vector<std::string> list = c.list;
    ASSERT_TRUE(checker.AfterDelete(list, nullptr, &err));
    EXPECT_EQ(test::ReadFile(dir + "/my projects/board.ioc"), "the user's");
    EXPECT_EQ(test::ReadFile(dir + "/notes.txt"), "the user's");
    // Whatever lies below a logged top-level entry goes as before.
    for (const std::string& path : c.list) {
      // `dir` is left out of the check because it still holds the user's files and therefore
      // stays.
      if (path != dir) EXPECT_FALSE(PathExists(path)) << path;
    }
    DeleteRecursively(home);
  }
}

TEST_F(UninstallCheckerTest, PathsThatSurvivedAreTakenOutOfTheList) {
  // rmdir fails on "plugins" while this unlisted file is inside, so the listed directory is still
  // there when AfterDelete looks.
  WriteFile(dir + "/plugins/extra.jar", "x");  // keeps plugins from going
  DeleteListed();
  ASSERT_TRUE(PathExists(dir + "/plugins"));
  UninstallChecker checker(context, options);
  ASSERT_TRUE(checker.AfterDelete(files, nullptr, &err));
  EXPECT_THAT(files, ::testing::Not(::testing::Contains(dir + "/plugins")));
  // The probe file was really deleted, so its entry stays in the list.
  EXPECT_THAT(files, ::testing::Contains(probe));
}

TEST_F(UninstallCheckerTest, MakerDirectoryGoesWithTheLastPathWhenEmptyOrDotOnly) {
  struct Case {
    const char* label;
    std::string extra;  // relative to Brevalon, "" for none
    bool brevalon_left;
  } cases[] = {
      {"empty", "", false},
      {"one dot-entry", ".DS_Store", false},
      {"another entry", "Other", true},
      {"two dot-entries", ".a,.b", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string brevalon = tmp.Path("b/Brevalon");
    std::string install = brevalon + "/Tarvenix";
    WriteFile(install + "/plugins/filemanager.jar", "jar");
    std::string extra = c.extra;
    // Splits `extra` at the commas. For ".a,.b" the first round takes 0 to 2 and sets `start` to
    // 3; the second takes 3 to 5 and sets it to 6, past the size of 5, which ends the loop.
    for (size_t start = 0; !extra.empty() && start <= extra.size();) {
      size_t comma = extra.find(',', start);
      if (comma == std::string::npos) comma = extra.size();
      WriteFile(brevalon + "/" + extra.substr(start, comma - start), "x");
      start = comma + 1;
    }
    InstallLog l;
    l.install_path = install;
    context.log = &l;
    // Nothing has been deleted yet, so the walk takes both paths out of the list but still
    // remembers `install` as the last path. Sweeping it removes the whole tree, because the log
    // accounts for "plugins".
    std::vector<std::string> list = {install + "/plugins/filemanager.jar", install};
    l.files = list;
    UninstallChecker checker(context, options);
    ASSERT_TRUE(checker.AfterDelete(list, nullptr, &err));
    EXPECT_FALSE(PathExists(install));
    // The entries are counted after `install` is gone, so only the extra ones matter: none or a
    // single dot-entry lets the directory go, while ".a" and ".b" together keep it.
    EXPECT_EQ(PathExists(brevalon), c.brevalon_left);
    DeleteRecursively(tmp.Path("b"));
  }
}

TEST_F(UninstallCheckerTest, ProbeOutOfPlaceNeverDeletesAboveTheInstallation) {
  // A log whose probe sits at the top of the installation: the parent of its
  // directory is the directory holding the installation.
  std::string top_probe = dir + "/filemanager.jar";
  WriteFile(home + "/Brevalon/Halvoria/keep.txt", "keep");
  // The probe path was never created and so counts as deleted. Two levels above it is "Halvoria",
  // which has fewer components than the log's directory and cannot lie inside it, so that step
  // stops.
  std::vector<std::string> list = {top_probe, dir + "/db"};
  UninstallChecker checker(context, options);
  ASSERT_TRUE(checker.AfterDelete(list, nullptr, &err));
  EXPECT_EQ(test::ReadFile(home + "/Brevalon/Halvoria/keep.txt"), "keep");
}

TEST_F(UninstallCheckerTest, ContentsResourcesIsCutOnlyForABundle) {
  std::string bundle = tmp.Path("Apps/Tarvenix.app");
  std::string plain = tmp.Path("work/Contents/Resources/Tarvenix");
  WriteFile(bundle + "/Contents/Info.plist", "x");
  WriteFile(tmp.Path("work/keep.txt"), "keep");
  // Neither Windows nor Linux, so the registry step and the probe-directory step stay out and only
  // the last path is removed.
  properties.Set("os.name", "Mac OS X");
  // The bundle's path is cut to "Tarvenix.app/" and goes as a whole, with the Info.plist that no
  // list names. In the plain path the text before the cut ends in "work/", so it stays uncut.
  for (const std::string& last : {bundle + "/Contents/Resources", plain}) {
    std::vector<std::string> list = {last + "/gone.txt", last};
    UninstallChecker checker(context, options);
    ASSERT_TRUE(checker.AfterDelete(list, nullptr, &err));
  }
  EXPECT_FALSE(PathExists(bundle));
  // Cutting the plain path as well would have deleted "work" and this file with it.
  EXPECT_EQ(test::ReadFile(tmp.Path("work/keep.txt")), "keep");
}

TEST_F(UninstallCheckerTest, WindowsRegistryKeysGoInOrderUntilTheFirstError) {
  properties.Set("os.name", "Windows 10");
  // An architecture without "64" brings in the association notice, which is counted below.
  properties.Set("os.arch", "x86");
  const std::string list = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  const std::string layers =
      "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
  const std::vector<std::string> keys = {
      "SOFTWARE\\Classes\\.ioc",
      "SOFTWARE\\Classes\\iocFile\\DefaultIcon",
      "SOFTWARE\\Classes\\iocFile\\shell\\open\\command",
      "SOFTWARE\\Classes\\iocFile\\shell\\open",
      "SOFTWARE\\Classes\\iocFile\\shell",
      "SOFTWARE\\Classes\\iocFile",
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tarvenix.exe"};
  // The index of the key left out: -1 lets the run go through, 0 fails at the first key and 6 at
  // the last, after the six before it have been deleted.
  for (int missing : {-1, 0, 6}) {
    SCOPED_TRACE(missing);
    InMemoryRegistryHandler registry;
    context.registry = &registry;
    registry.SetRoot(RegistryHandler::Root::kLocalMachine);
    for (size_t i = 0; i < keys.size(); ++i) {
      if (static_cast<int>(i) != missing)
        registry.CreateKey(RegistryHandler::Root::kLocalMachine, keys[i]);
    }
    // "other.exe" sits under the same key to show that values are removed by name and not with the
    // whole key.
    for (const char* exe : {"\\jre\\bin\\javaw.exe", "\\jre\\bin\\java.exe", "\\other.exe"}) {
      ASSERT_TRUE(
          registry.SetValue(layers, dir + exe, RegistryValue::String("~ DPIUNAWARE"), &err));
    }
    ASSERT_TRUE(
        registry.SetValue(list + "Tarvenix", "UninstallString", RegistryValue::String(dir), &err));
    // Set by hand, because BeforeDelete, which normally finds the name, is not called here.
    registry.SetUninstallName("Tarvenix");
    int notices = 0;
    options.association_notice = [&notices](std::string*) { return ++notices > 0; };
    UninstallChecker checker(context, options);
    // With no paths there is no last path, so no directory is touched and each round can use the
    // same `dir`.
    std::vector<std::string> nothing;
    ASSERT_TRUE(checker.AfterDelete(nothing, nullptr, &err));
    EXPECT_EQ(notices, 1);
    for (size_t i = 0; i < keys.size(); ++i) {
      // Keys before the missing one were deleted, the missing one never existed, and those after
      // it remain. With 0 missing, keys 1 to 6 are still there.
      EXPECT_EQ(registry.KeyExists(keys[i]), missing >= 0 && static_cast<int>(i) > missing)
          << keys[i];
    }
    bool stopped = missing >= 0;
    EXPECT_EQ(registry.GetValue(layers, dir + "\\jre\\bin\\javaw.exe", &err).has_value(), stopped);
    EXPECT_TRUE(registry.GetValue(layers, dir + "\\other.exe", &err).has_value());
    // The uninstall key is deleted last, so any earlier error leaves it in place, and the layer
    // value above likewise.
    EXPECT_EQ(registry.KeyExists(list + "Tarvenix"), stopped);
  }
}

TEST_F(UninstallCheckerTest, RetitleAttemptsStopAfterTwoWithoutAWindow) {
  UninstallChecker checker(context, options);
  EXPECT_TRUE(checker.IsFileListener());
  // The inline interface runs each post at once. Both misses therefore happen inside
  // IsFileListener, and the count is already final here.
  EXPECT_EQ(checker.failed_retitle_attempts(), 2);
}

TEST_F(UninstallCheckerTest, RegisteredUnderItsClassNameForLinuxOnly) {
  UninstallerListenerFactory factory;
  RegisterRuntimeUninstallerListeners(&factory);
  // Which listener this name creates does not matter, since the test only counts what was made.
  factory.Register("com.izforge.izpack.event.RegistryUninstallerListener",
                   [](UninstallerContext& c) { return std::make_unique<UninstallChecker>(c); });
  CustomDataRecord checker_record, registry_record;
  checker_record.type = registry_record.type = kCustomDataUninstallerListener;
  checker_record.listener_name = "com.bv.lumivane.install.UninstallChecker";
  // An empty constraint list admits each system tried below, while the other record names the
  // Windows family only. Linux therefore yields one listener and Windows two.
  checker_record.os_constraints = std::vector<OsModelRecord>{};
  registry_record.listener_name = "com.izforge.izpack.event.RegistryUninstallerListener";
  OsModelRecord windows;
  windows.family = "windows";
  registry_record.os_constraints = std::vector<OsModelRecord>{windows};
  for (const char* os : {"Linux", "Windows 10"}) {
    SCOPED_TRACE(os);
    properties.Set("os.name", os);
    std::vector<std::unique_ptr<UninstallerListener>> made;
    ASSERT_TRUE(CreateUninstallerListeners({checker_record, registry_record}, factory, context,
                                           &made, &err))
        << err;
    EXPECT_EQ(made.size(), std::string(os) == "Linux" ? 1u : 2u);
  }
  UninstallerListenerFactory empty;
  std::vector<std::unique_ptr<UninstallerListener>> made;
  // A record whose name has no registration makes the whole call fail, and the error carries that
  // name.
  EXPECT_FALSE(CreateUninstallerListeners({checker_record}, empty, context, &made, &err));
  EXPECT_EQ(err, "Unknown uninstaller listener: com.bv.lumivane.install.UninstallChecker");
}

// Scoutrel's uninstaller on Windows, which no test on Linux can reach
// through the real chain: machine-wide whatever the per-user marker says,
// its uninstall entry found among the keys beginning "Scoutrel" by the
// directory four levels above its updater, and only that entry deleted.
TEST_F(UninstallCheckerTest, ScoutrelOnWindowsWorksInTheMachineHiveOnly) {
  properties.Set("os.name", "Windows 10");
  properties.Set("os.arch", "amd64");
  const std::string list = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  // With backslashes this is one file next to `dir` on the test's file system. The listener splits
  // the path as Windows would and sees the name "updater.jar".
  const std::string updater = dir + "\\lib\\net\\updater.jar";
  WriteFile(updater, "jar");
  WriteFile(dir + "\\Uninstaller\\uninstall.bat", "");
  // Holds the probe file of both products, so the profile has to decide which one is tested.
  std::vector<std::string> listed = {updater, dir + "\\plugins\\filemanager.jar", dir};
  InMemoryRegistryHandler registry;
  context.registry = &registry;
  options.is_admin = [] { return false; };
  UninstallChecker refused(context, options, kScoutrelProfile);
  EXPECT_FALSE(refused.Initialise(&err));
  // The marker file exists, but this profile has no per-user installations, so the marker is not
  // consulted. Without rights the machine-wide installation is refused.
  EXPECT_FALSE(refused.install_for_current_user());
  EXPECT_EQ(registry.GetRoot(), RegistryHandler::Root::kLocalMachine);
  EXPECT_EQ(exit.status(), kExitFailed);

  // dir\lib\net\updater.jar: four levels up is the parent of dir.
  const std::string above = home + "/Brevalon/Halvoria";
  // The first entry has the right directory but the wrong prefix, the second the right prefix but
  // another directory. Only "Scoutrel(1)" meets both conditions.
  for (const auto& [name, command] : std::vector<std::pair<std::string, std::string>>{
           {"Tarvenix", "javaw -jar " + above + "\\Tarvenix\\u.jar"},
           {"Scoutrel", "javaw -jar C:\\Other\\u.jar"},
           {"Scoutrel(1)", "javaw -jar " + above + "\\Scoutrel\\u.jar"}}) {
    ASSERT_TRUE(
        registry.SetValue(list + name, "UninstallString", RegistryValue::String(command), &err));
  }
  // These keys exist so that the checks at the end can show that this profile leaves the other
  // product's keys alone.
  for (const char* key :
       {"SOFTWARE\\Classes\\.ioc",
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tarvenix.exe"}) {
    registry.CreateKey(RegistryHandler::Root::kLocalMachine, key);
  }
  options.is_admin = [] { return true; };
  UninstallChecker checker(context, options, kScoutrelProfile);
  ASSERT_TRUE(checker.BeforeDelete(listed, nullptr, &err)) << err;
  // The updater was probed, not Tarvenix's plug-in.
  EXPECT_EQ(test::ReadFile(updater), "jar");
  EXPECT_FALSE(PathExists(updater + "1"));
  EXPECT_EQ(registry.GetUninstallName(), "Scoutrel(1)");
  // An empty list on 64-bit Windows limits AfterDelete to the configuration question and the
  // registry step.
  std::vector<std::string> nothing;
  ASSERT_TRUE(checker.AfterDelete(nothing, nullptr, &err));
  EXPECT_FALSE(registry.KeyExists(list + "Scoutrel(1)"));
  EXPECT_TRUE(registry.KeyExists(list + "Scoutrel"));
  EXPECT_TRUE(registry.KeyExists(list + "Tarvenix"));
  EXPECT_TRUE(registry.KeyExists("SOFTWARE\\Classes\\.ioc"));
  EXPECT_TRUE(
      registry.KeyExists("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tarvenix.exe"));
}

}  // namespace
}  // namespace tarvenix
