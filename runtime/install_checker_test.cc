/*
 * Tests the installation listener through its public methods, with injected runtime properties and
 * a temporary directory for each run. CheckerRun holds the context, the state and the fakes of one
 * installer start; a test changes its fields, gets a checker from Checker() and then looks at the
 * exit status, prompts, log, applied styles and files. The user's arguments are copied when
 * Checker() is called, so they must be set before it. The relaunch tests swap the fake runner for
 * a real one, with a shell script in the place of java.
 */
#include "runtime/install_checker.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "framework/base/real_process_runner.h"
#include "framework/install/instance_lock.h"
#include "runtime/runtime_test_support.h"

namespace tarvenix {
namespace {

using test::Entries;
using test::Exists;
using Choice = InstallModeDialog::Choice;
using ::testing::ElementsAre;

// Reads the whole stream from its start, after flushing what is still buffered. Reading up to the
// end of the file leaves the position there, so later writes follow the old ones and a second call
// returns both.
std::string Contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  // An int, so that EOF stays distinct from a byte of value 255.
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  return s;
}

// Records what is applied; fails the identifiers listed in `failing`.
class FakeUiStyle : public UiStyle {
 public:
  // Holds no GTK marker, so by default the system style is applied as it stands.
  std::string system = "javax.swing.plaf.metal.MetalLookAndFeel";
  std::set<std::string> failing;
  // Every attempt in order, the failed ones included, so a test can see what was tried and not
  // just what worked.
  std::vector<std::string> applied;
  std::string SystemStyle() const override { return system; }
  std::string CrossPlatformStyle() const override { return "CrossPlatform"; }
  std::vector<std::pair<std::string, std::string>> InstalledStyles() const override {
    // "Nimbus" is not the first entry, so the search has to pass one over. Names and identifiers
    // differ, which lets a test see that the identifier is what gets applied.
    return {{"Metal", "metal.id"}, {"Nimbus", "nimbus.id"}, {"GTK+", "gtk.id"}};
  }
  bool Apply(const std::string& id, std::string* err) override {
    applied.push_back(id);
    if (failing.count(id) == 0) return true;
    *err = "cannot apply " + id;
    return false;
  }
};

// One installer start with InstallChecker, on injected runtime properties.
struct CheckerRun {
  // Declared first and so destroyed last: the directory outlives the other members.
  test::TempDir dir;
  InstallData data;
  Logger logger;
  std::vector<std::string> log;
  test::RecordingPrompt prompt;
  test::FakeRunner fake_runner;
  RealProcessRunner real_runner;
  ExitRequest exit;
  FakeUiStyle ui;
  // Holds pointers to members of this same object, and the log sink captures `this`; a copied or
  // moved run would still point into the old one.
  InstallerContext context;
  InstallCheckerState state;
  std::FILE* trace = std::tmpfile();
  std::vector<std::string> user_args;

  explicit CheckerRun(std::map<std::string, std::string> props = {}) {
    std::map<std::string, std::string> base = {{"os.name", "Linux"},
                                               {"java.version", "17.0.8"},
                                               {"sun.arch.data.model", "64"},
                                               {"file.separator", "/"}};
    // The caller's entries replace the defaults one by one: passing only "java.version" keeps
    // Linux, 64 bits and the separator.
    for (auto& [k, v] : props) base[k] = v;
    data.properties = SystemProperties(base);
    // Console mode is the default, so the chooser stays out of a test that does not ask for
    // graphical mode.
    data.mode = InstallerMode::kConsole;
    // Only a name at this point: no file is written. It has no parenthesis, so it starts no
    // relaunch; tests that need the archive's bytes write them.
    data.archive_path = dir.Path("setup.jar");
    data.java_home = dir.Path("jre");
    logger.AddSink(LogLevel::kFinest, [this](LogLevel, const std::string& l) { log.push_back(l); });
    ::mkdir(dir.Path("tmp").c_str(), 0700);
    ::mkdir(dir.Path("work").c_str(), 0700);
    context.data = &data;
    context.logger = &logger;
    context.prompt = &prompt;
    context.runner = &fake_runner;
    context.exit = &exit;
    context.ui_style = &ui;
    // A directory of its own, so that listing it shows whether a copy was left behind.
    context.temp_dir = dir.Path("tmp");
  }
  ~CheckerRun() { std::fclose(trace); }

  // The checker refers to this run's context and state and must not outlive the run.
  // InstallChecker can be neither copied nor moved; returning it works because the object is built
  // directly in the caller's place.
  InstallChecker Checker(InstallModeDialog* dialog = nullptr,
                         const ProductProfile& profile = kTarvenixProfile) {
    InstallChecker::Options options;
    options.dialog = dialog;
    options.working_dir = dir.Path("work");
    options.trace = trace;
    options.user_args = user_args;
    return InstallChecker(context, state, options, profile);
  }
};

// The flag for the current user stays false here, so the empty list of prompts also shows that the
// rights test does not stop a Linux run.
TEST(InstallCheckerTest, OnLinuxStartUpOnlyNotesTheFileNameAndSetsTheStyle) {
  for (InstallerMode mode :
       {InstallerMode::kGraphical, InstallerMode::kConsole, InstallerMode::kAutomated}) {
    CheckerRun run;
    run.data.mode = mode;
    std::string err;
    EXPECT_TRUE(run.Checker().Initialise(&err)) << err;
    EXPECT_EQ(run.state.installer_exe_file_name(), "setup.jar");
    EXPECT_FALSE(run.state.install_for_current_user());
    EXPECT_TRUE(run.prompt.messages.empty());
    // No command at all: neither an elevated copy nor a relaunch was started.
    EXPECT_TRUE(run.fake_runner.commands.empty());
    EXPECT_FALSE(run.exit.status());
    EXPECT_THAT(run.ui.applied, ElementsAre("javax.swing.plaf.metal.MetalLookAndFeel"));
  }
}

TEST(InstallCheckerTest, AnOldOrThirtyTwoBitRuntimeIsRefused) {
  struct Case {
    std::map<std::string, std::string> props;
  };
  // The limit is 17.0.3, so "17.0.2" lies just below it, and a bare "17" is refused as well. The
  // last case shows that a newer version does not make up for a 32-bit runtime. A property that a
  // case does not name keeps its passing default.
  const Case cases[] = {
      {{{"java.version", "17.0.2"}}},
      {{{"java.version", "11.0.20"}}},
      {{{"java.version", "1.8.0_292"}}},
      {{{"java.version", "17"}}},
      {{{"sun.arch.data.model", "32"}}},
      {{{"java.version", "21.0.1"}, {"sun.arch.data.model", "32"}}},
  };
  for (const Case& c : cases) {
    std::string label = ::testing::PrintToString(c.props);
    CheckerRun run(c.props);
    std::string err;
    EXPECT_FALSE(run.Checker().Initialise(&err)) << label;
    EXPECT_EQ(run.exit.status(), 1) << label;
    // An ASSERT, because the lines below index the first message.
    ASSERT_EQ(run.prompt.messages.size(), 1u) << label;
    EXPECT_EQ(run.prompt.messages[0].type, Prompt::Type::kError);
    EXPECT_EQ(run.prompt.messages[0].title, "Installation Error");
    EXPECT_EQ(run.prompt.messages[0].message,
              "Java JRE 64-Bit is required. Please install Java JRE 11.0.10 64-Bit or a more "
              "recent version");
  }
}

TEST(InstallCheckerTest, StyleChoice) {
  {
    CheckerRun run;
    // The marker is found inside the longer class name, and the style is replaced before anything
    // is applied, so the list never holds the GTK identifier.
    run.ui.system = "com.sun.java.swing.plaf.gtk.GTKLookAndFeel";
    std::string err;
    EXPECT_TRUE(run.Checker().Initialise(&err)) << err;
    EXPECT_THAT(run.ui.applied, ElementsAre("CrossPlatform"));
  }
  {
    CheckerRun run;
    // The system style and the fallback both fail, yet Initialise still succeeds: a style is never
    // a reason to end the installer.
    run.ui.failing = {"javax.swing.plaf.metal.MetalLookAndFeel", "nimbus.id"};
    std::string err;
    EXPECT_TRUE(run.Checker().Initialise(&err)) << err;
    EXPECT_THAT(run.ui.applied,
                ElementsAre("javax.swing.plaf.metal.MetalLookAndFeel", "nimbus.id"));
    EXPECT_THAT(run.log, ::testing::Contains("FINEST: Ticket 215944 --- cannot apply nimbus.id"));
  }
}

TEST(InstallCheckerTest, WindowsModesDecideWhoTheInstallationIsFor) {
  for (bool admin : {true, false}) {
    for (InstallerMode mode : {InstallerMode::kConsole, InstallerMode::kAutomated}) {
      CheckerRun run({{"os.name", "Windows 10"}});
      run.data.mode = mode;
      // Rights are steered through the ProgramFiles variable: it names a directory that exists
      // only in the admin case. The variable belongs to the whole process, so it is unset again
      // right after the call.
      std::string program_files = run.dir.Path("pf");
      if (admin) ::mkdir(program_files.c_str(), 0755);
      ::setenv("ProgramFiles", program_files.c_str(), 1);
      std::string err;
      // Succeeds without rights too: the installation is then for the current user, and that
      // satisfies the rights test.
      EXPECT_TRUE(run.Checker().Initialise(&err)) << err;
      ::unsetenv("ProgramFiles");
      EXPECT_EQ(run.state.install_for_current_user(), !admin);
    }
  }
}

TEST(InstallCheckerTest, WindowsGraphicalChooser) {
  {
    CheckerRun run({{"os.name", "Windows 10"}});
    run.data.mode = InstallerMode::kGraphical;
    test::ScriptedDialog dialog({Choice::kCancel});
    std::string err;
    // A cancelled choice is not an error, so the status is 0; Initialise still returns false,
    // because the run ends here.
    EXPECT_FALSE(run.Checker(&dialog).Initialise(&err));
    EXPECT_EQ(run.exit.status(), 0);
  }
  {
    CheckerRun run({{"os.name", "Windows 10"}});
    run.data.mode = InstallerMode::kGraphical;
    test::ScriptedDialog dialog({Choice::kForMeOnly});
    std::string err;
    // This choice is settled in the same process: no exit is requested, and the start goes on to
    // the remaining checks.
    EXPECT_TRUE(run.Checker(&dialog).Initialise(&err)) << err;
    EXPECT_TRUE(run.state.install_for_current_user());
  }
  {
    // The elevated copy finds the marker: no chooser, installation for all users.
    CheckerRun run({{"os.name", "Windows 10"}});
    run.data.mode = InstallerMode::kGraphical;
    std::string program_files = run.dir.Path("pf");
    ::mkdir(program_files.c_str(), 0755);
    // The path below the working directory has to match the chooser's marker exactly, its spelling
    // included; with another name the chooser would open.
    test::WriteFile(run.dir.Path("work/Temp/rerumWithAdmin.tmp"), "");
    test::ScriptedDialog dialog({Choice::kForMeOnly});
    // Starts as true, so that the false expected below must come from the marker branch and not
    // from the default.
    run.state.set_install_for_current_user(true);
    ::setenv("ProgramFiles", program_files.c_str(), 1);
    std::string err;
    EXPECT_TRUE(run.Checker(&dialog).Initialise(&err)) << err;
    ::unsetenv("ProgramFiles");
    EXPECT_EQ(dialog.waits, 0);
    EXPECT_FALSE(run.state.install_for_current_user());
    // The marker is used up by this start, so it cannot suppress the chooser in a later one.
    EXPECT_FALSE(Exists(run.dir.Path("work/Temp/rerumWithAdmin.tmp")));
  }
  {
    // A stale marker of someone without rights is removed before the chooser opens.
    CheckerRun run({{"os.name", "Windows 10"}});
    run.data.mode = InstallerMode::kGraphical;
    test::WriteFile(run.dir.Path("work/Temp/rerumWithAdmin.tmp"), "");
    test::ScriptedDialog dialog({Choice::kForMeOnly});
    ::unsetenv("ProgramFiles");
    std::string err;
    EXPECT_TRUE(run.Checker(&dialog).Initialise(&err)) << err;
    // With ProgramFiles unset this run has no rights, so the same marker that suppressed the
    // chooser in the block above must not do so here.
    EXPECT_EQ(dialog.waits, 1);
    EXPECT_TRUE(run.state.install_for_current_user());
  }
}

TEST(InstallCheckerTest, TheFirstProductExecutableFixesTheInstallPath) {
  struct Case {
    const char* os;
    std::vector<std::string> files;
    std::optional<std::string> install_path;
  };
  // In the first case the java file does not match, "/opt/T/Tarvenix" sets "/opt/T", and the file
  // under plugins comes too late to replace it. In the second, neither the Windows name nor the
  // lower-case one counts on Linux. Windows passes over the plain name and takes the one with
  // ".exe". SunOS is none of the systems looked for, so even the right name sets nothing.
  const Case cases[] = {
      {"Linux", {"/opt/T/jre/bin/java", "/opt/T/Tarvenix", "/opt/T/plugins/Tarvenix"}, "/opt/T"},
      {"Linux", {"/opt/T/Tarvenix.exe", "/opt/T/tarvenix"}, std::nullopt},
      {"Windows 11", {"C:/P/T/Tarvenix", "C:/P/T/Tarvenix.exe"}, "C:/P/T"},
      {"Mac OS X", {"/A/T.app/Contents/Resources/Tarvenix"}, "/A/T.app/Contents/Resources"},
      {"SunOS", {"/opt/T/Tarvenix"}, std::nullopt},
  };
  for (const Case& c : cases) {
    CheckerRun run({{"os.name", c.os}});
    InstallChecker checker = run.Checker();
    EXPECT_TRUE(checker.IsFileListener());
    // Left at their defaults: AfterFile goes by the path and ignores both records.
    PackFileRecord file;
    PackRecord pack;
    std::string err;
    for (const std::string& f : c.files) EXPECT_TRUE(checker.AfterFile(f, file, pack, &err));
    EXPECT_EQ(run.state.install_path(), c.install_path) << c.os;
  }
}

// Scoutrel has no per-user installation: on Windows no chooser opens, in any
// mode, and without administrator rights the installer ends; its executable
// is Scoutrel's; its macOS bundle links Scoutrel.
TEST(InstallCheckerTest, ScoutrelHasNoInstallModeChoice) {
  for (bool admin : {true, false}) {
    for (InstallerMode mode : {InstallerMode::kGraphical, InstallerMode::kConsole}) {
      SCOPED_TRACE(std::string(admin ? "admin, " : "no rights, ") +
                   (mode == InstallerMode::kGraphical ? "graphical" : "console"));
      CheckerRun run({{"os.name", "Windows 10"}});
      run.data.mode = mode;
      const std::string program_files = run.dir.Path("pf");
      if (admin) ::mkdir(program_files.c_str(), 0755);
      ::setenv("ProgramFiles", program_files.c_str(), 1);
      // A dialog with an answer ready is handed in, so zero waits show that the profile keeps the
      // chooser shut, not the lack of a dialog.
      test::ScriptedDialog dialog({Choice::kForMeOnly});
      std::string err;
      // The expected result is `admin` itself: with no installation for the current user to fall
      // back on, only rights let the start succeed.
      EXPECT_EQ(run.Checker(&dialog, kScoutrelProfile).Initialise(&err), admin) << err;
      ::unsetenv("ProgramFiles");
      EXPECT_EQ(dialog.waits, 0);
      EXPECT_FALSE(run.state.install_for_current_user());
      // What follows describes the refusal, which a run with rights does not reach.
      if (admin) continue;
      EXPECT_EQ(run.exit.status(), kExitFailed);
      ASSERT_EQ(run.prompt.messages.size(), 1u);
      EXPECT_EQ(run.prompt.messages[0].title, "Installation Error");
      EXPECT_EQ(run.prompt.messages[0].message,
                "Unsufficient rights to install, please try as administrator");
    }
  }
  // Both lists begin with the other product's executable and then give the name that belongs to
  // another system. Only the last file fits profile and system together, so the path is that of S
  // and not of T.
  const struct {
    const char* os;
    std::vector<std::string> files;
    std::optional<std::string> install_path;
  } cases[] = {
      {"Linux", {"/opt/T/Tarvenix", "/opt/S/Scoutrel.exe", "/opt/S/Scoutrel"}, "/opt/S"},
      {"Windows 11", {"C:/T/Tarvenix.exe", "C:/S/Scoutrel", "C:/S/Scoutrel.exe"}, "C:/S"},
  };
  for (const auto& c : cases) {
    CheckerRun run({{"os.name", c.os}});
    InstallChecker checker = run.Checker(nullptr, kScoutrelProfile);
    PackFileRecord file;
    PackRecord pack;
    std::string err;
    for (const std::string& f : c.files) EXPECT_TRUE(checker.AfterFile(f, file, pack, &err));
    EXPECT_EQ(run.state.install_path(), c.install_path) << c.os;
  }
  CheckerRun mac({{"os.name", "Mac OS X"}});
  // Ends in ".app/Contents/Resources", the ending that AfterPacks looks for.
  const std::string resources = mac.dir.Path("Scoutrel.app/Contents/Resources");
  test::WriteFile(resources + "/Scoutrel", "exe");
  // Moving this file is the first step of the completion; without it the method would stop before
  // making any link.
  test::WriteFile(resources + "/Info.plist", "<plist/>");
  InstallChecker checker = mac.Checker(nullptr, kScoutrelProfile);
  PackFileRecord file;
  PackRecord pack;
  std::string err;
  // Sets the install path that AfterPacks reads; without this call the bundle step would be
  // skipped.
  ASSERT_TRUE(checker.AfterFile(resources + "/Scoutrel", file, pack, &err));
  // No "jre" was made here, which does no harm: a symbolic link may point to nothing.
  EXPECT_TRUE(checker.AfterPacks({}, nullptr, &err));
  char buf[4096];
  ssize_t n =
      ::readlink(mac.dir.Path("Scoutrel.app/Contents/MacOs/Scoutrel").c_str(), buf, sizeof buf);
  // readlink returns -1 on failure and writes no terminating zero, so the length is checked first
  // and then given to the string.
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buf, n), resources + "/Scoutrel");
}

TEST(InstallCheckerTest, AMacBundleIsCompletedAfterUnpacking) {
  CheckerRun run({{"os.name", "Mac OS X"}});
  std::string resources = run.dir.Path("Tarvenix.app/Contents/Resources");
  test::WriteFile(resources + "/Tarvenix", "exe");
  test::WriteFile(resources + "/Info.plist", "<plist/>");
  ::mkdir((resources + "/jre").c_str(), 0755);
  InstallChecker checker = run.Checker();
  PackFileRecord file;
  PackRecord pack;
  std::string err;
  ASSERT_TRUE(checker.AfterFile(resources + "/Tarvenix", file, pack, &err));
  EXPECT_TRUE(checker.AfterPacks({}, nullptr, &err));
  std::string contents = run.dir.Path("Tarvenix.app/Contents");
  EXPECT_EQ(test::ReadFile(contents + "/Info.plist"), "<plist/>");
  // The plist is moved, not copied, so the old place must be empty.
  EXPECT_FALSE(Exists(resources + "/Info.plist"));
  char buf[4096];
  for (const char* name : {"Tarvenix", "jre"}) {
    ssize_t n = ::readlink((contents + "/MacOs/" + name).c_str(), buf, sizeof buf);
    ASSERT_GT(n, 0) << name;
    EXPECT_EQ(std::string(buf, n), resources + "/" + name);
  }
  // Failures of the bundle step do not change the result of AfterPacks; the trace is where they
  // show, so it has to be empty.
  EXPECT_EQ(Contents(run.trace), "");

  // Run again: the plist is gone now, so completion fails, says so and goes on.
  EXPECT_TRUE(checker.AfterPacks({}, nullptr, &err));
  // Only the beginning is matched, since the rest is the system's own text for the error. The
  // trace was empty before, so this message stands at its start.
  EXPECT_THAT(Contents(run.trace), ::testing::StartsWith("Cannot complete the application bundle: "
                                                         "moving " +
                                                         resources + "/Info.plist: "));
}

// The executable is recognised and the install path is set, but the path lacks the bundle ending,
// so AfterPacks must not touch the files.
TEST(InstallCheckerTest, AnythingButABundleIsLeftAlone) {
  CheckerRun run({{"os.name", "Mac OS X"}});
  std::string dir = run.dir.Path("Applications/Tarvenix");
  test::WriteFile(dir + "/Tarvenix", "exe");
  test::WriteFile(dir + "/Info.plist", "<plist/>");
  InstallChecker checker = run.Checker();
  PackFileRecord file;
  PackRecord pack;
  std::string err;
  ASSERT_TRUE(checker.AfterFile(dir + "/Tarvenix", file, pack, &err));
  EXPECT_TRUE(checker.AfterPacks({}, nullptr, &err));
  // Whole listings are compared, so a moved plist or a new directory beside the product would
  // show.
  EXPECT_THAT(Entries(run.dir.Path("Applications")), ElementsAre("Tarvenix"));
  EXPECT_THAT(Entries(dir), ElementsAre("Info.plist", "Tarvenix"));
}

// The relaunch for a file name with a parenthesis, with a real child: a fake
// runtime whose "java" records its arguments, checks the copy and the lock
// file, and ends with status 7. Every argument of the user's and the
// installation path property reach the copy, which runs under this run's
// lock: the lock stays held (and the file in place) until this run ends.
TEST(InstallCheckerTest, ANameWithAParenthesisRunsTheInstallerFromACopy) {
  CheckerRun run({{"INSTALL_PATH", "/opt/x y"}});
  run.data.archive_path = run.dir.Path("dl/Tarvenix-installer (1)");
  // One argument holds a space and the last is empty; both would be lost if the command were
  // joined into one line and split again.
  run.user_args = {"-options", "my options.properties", "-debug", ""};
  // 200007 bytes with a different text at the end, so a copy cut short anywhere fails the
  // comparison in the script.
  test::WriteFile(run.data.archive_path, std::string(200000, 'i') + "archive");
  std::string record = run.dir.Path("java-args");
  const std::string lock_path = LockFilePath(run.dir.Path("tmp"), "Tarvenix");
  // The copy's path is "$4", after the two -D options and -jar. The brackets make an empty
  // argument visible as "[]". flock -n gives up at once when the lock is taken, so "lock-held" is
  // written only while another process holds it.
  test::WriteFile(run.dir.Path("jre/bin/java"),
                  "#!/bin/sh\n"
                  "{ for a in \"$@\"; do echo \"[$a]\"; done; pwd\n"
                  "  cmp -s \"$4\" '" +
                      run.data.archive_path +
                      "' && echo same-bytes\n"
                      "  flock -n '" +
                      lock_path +
                      "' true || echo lock-held\n"
                      "} > '" +
                      record +
                      "'\n"
                      "exit 7\n",
                  0755);
  run.context.runner = &run.real_runner;
  InstanceLock lock;
  // Taken before Initialise, because the script tests the lock while the copy is running.
  ASSERT_EQ(lock.Acquire(lock_path, &run.prompt, run.data.messages, run.data.variables, run.logger),
            InstanceLock::Outcome::kAcquired);
  run.context.lock = &lock;

  std::string err;
  // False although nothing failed: the copy did the work, and its status 7 is now this run's.
  EXPECT_FALSE(run.Checker().Initialise(&err));
  EXPECT_EQ(run.exit.status(), 7);
  EXPECT_EQ(run.state.installer_exe_file_name(), "Tarvenix-installer (1)");
  std::string args = test::ReadFile(record);
  std::vector<std::string> lines;
  // `end` gets its value in the body before the step reads it. The loop relies on the record
  // ending in a newline, as each line of the script's output does; without one, end + 1 would wrap
  // to 0 and start over.
  for (size_t start = 0, end; start < args.size(); start = end + 1) {
    end = args.find('\n', start);
    lines.push_back(args.substr(start, end - start));
  }
  // Eleven lines: four arguments up to the copy's path, four from the user, the working directory
  // and the results of the two checks.
  ASSERT_EQ(lines.size(), 11u) << args;
  EXPECT_EQ(lines[0], "[-DINSTALL_PATH=/opt/x y]");
  EXPECT_EQ(lines[1], "[-DMULTIINSTANCE=true]");
  EXPECT_EQ(lines[2], "[-jar]");
  // The digits differ from run to run, so only the shape of the name is matched.
  EXPECT_THAT(lines[3], ::testing::MatchesRegex("\\[.*/tmp/Halvoria[0-9]+\\.jar\\]"));
  EXPECT_EQ(lines[4], "[-options]");
  EXPECT_EQ(lines[5], "[my options.properties]");
  EXPECT_EQ(lines[6], "[-debug]");
  EXPECT_EQ(lines[7], "[]");
  // The child runs in this process's own directory; the checker's working_dir option names the
  // place of the marker and does not move it.
  EXPECT_EQ(lines[8], std::filesystem::current_path().string());
  EXPECT_EQ(lines[9], "same-bytes");
  EXPECT_EQ(lines[10], "lock-held");
  EXPECT_THAT(Entries(run.dir.Path("tmp")), ::testing::ElementsAre("iz-Tarvenix.tmp"))
      << "the copy is gone; the lock is this run's until it ends";
  EXPECT_TRUE(lock.owned());
}

TEST(InstallCheckerTest, ARelaunchThatCannotHappenGoesOnHere) {
  struct Case {
    const char* label;
    bool archive_exists;
    bool java_exists;
  };
  // In the first case the copy is made but nothing can be started; in the second the copying
  // itself fails. Both make RelaunchFromCopy return false.
  const Case cases[] = {{"no runtime to start", true, false},
                        {"archive cannot be copied", false, true}};
  for (const Case& c : cases) {
    CheckerRun run;
    run.data.archive_path = run.dir.Path("setup(2).jar");
    if (c.archive_exists) test::WriteFile(run.data.archive_path, "archive");
    // If this script ran after all, its 9 would turn up as the requested exit status below.
    if (c.java_exists) test::WriteFile(run.dir.Path("jre/bin/java"), "#!/bin/sh\nexit 9\n", 0755);
    run.context.runner = &run.real_runner;
    std::string err;
    EXPECT_TRUE(run.Checker().Initialise(&err)) << c.label << ": " << err;
    EXPECT_FALSE(run.exit.status()) << c.label;
    // A file was already created in tmp in both cases, complete in the first and without the
    // archive's bytes in the second; neither may stay.
    EXPECT_THAT(Entries(run.dir.Path("tmp")), ::testing::IsEmpty()) << c.label;
    EXPECT_THAT(run.log, ::testing::Contains(::testing::StartsWith("FINEST: Ticket 215944 --- ")))
        << c.label;
  }
}

}  // namespace
}  // namespace tarvenix
