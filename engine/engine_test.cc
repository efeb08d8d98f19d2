// The engine as the bootstrap starts it: whole installer runs over small
// archives, the lock file, the modes and the relaunch from a copy.

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/held_lock_test_support.h"
#include "common/scoped_fd.h"
#include "common/test_support.h"
#include "framework/install/startup_archive_test_support.h"

namespace tarvenix {
namespace {

using test::Entries;
using test::Exists;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The product's start-up records with pages that have no console or
// unattended form, so that a run shows the framework's own behaviour: the
// engine's real pages are tested with the pages and end to end.
test::StartupArchive FrameworkOnlyArchive() {
  test::StartupArchive archive = test::ProductLikeArchive();
  archive.panels = {test::TestPanel("first", "test.FormlessPanel"),
                    test::TestPanel("second", "test.FormlessPanel")};
  return archive;
}

// An installer archive in <tmp>/dl, the engine's temporary directory
// <tmp>/tmp, a runtime home <tmp>/jre.
class EngineRun {
 public:
  explicit EngineRun(const test::StartupArchive& archive = FrameworkOnlyArchive(),
                     const std::string& name = "Tarvenix-installer") {
    ::mkdir(dir_.Path("dl").c_str(), 0755);
    ::mkdir(dir_.Path("tmp").c_str(), 0700);
    archive_ = dir_.Path("dl/" + name);
    test::WriteStartupArchive(archive, archive_);
    properties_ = {
        {"java.version", "17.0.8"}, {"sun.arch.data.model", "64"},    {"os.name", "Linux"},
        {"os.arch", "amd64"},       {"user.home", dir_.Path("home")}, {"user.name", "tester"},
        {"file.separator", "/"}};
  }

  std::vector<std::string> Argv(const std::vector<std::string>& user_args) const {
    std::vector<std::string> argv = {test::BinPath("tarvenix-engine"),
                                     "--mode",
                                     "install",
                                     "--archive",
                                     archive_,
                                     "--java-home",
                                     dir_.Path("jre")};
    for (const auto& [name, value] : properties_) {
      argv.insert(argv.end(), {"--property", name + "=" + value});
    }
    argv.push_back("--");
    argv.insert(argv.end(), user_args.begin(), user_args.end());
    return argv;
  }

  test::ProcessResult Run(const std::vector<std::string>& user_args,
                          std::optional<std::string> input = std::nullopt) {
    test::ProcessOptions options;
    options.input = std::move(input);
    options.env["TMPDIR"] = dir_.Path("tmp");
    options.env["TARVENIX_ENGINE_REPORT_HAND_OVER"] = std::nullopt;
    options.env["TARVENIX_START_DIR"] = start_dir_;
    // Runs without a display, whatever the test's own environment has.
    options.env["DISPLAY"] = std::nullopt;
    options.env["WAYLAND_DISPLAY"] = std::nullopt;
    options.cwd = dir_.path();
    return test::RunProcess(Argv(user_args), options);
  }

  std::string Path(const std::string& relative) const { return dir_.Path(relative); }
  std::string Lock() const { return dir_.Path("tmp/iz-Tarvenix.tmp"); }
  std::map<std::string, std::string>& properties() { return properties_; }
  // Where the launcher says the user started the installer (none: the
  // engine was started directly, from the working directory).
  void set_start_dir(std::optional<std::string> dir) { start_dir_ = std::move(dir); }

 private:
  std::optional<std::string> start_dir_;
  test::TempDir dir_;
  std::string archive_;
  std::map<std::string, std::string> properties_;
};

TEST(EngineTest, AConsoleRunEndsCleanly) {
  EngineRun run;
  test::ProcessResult r = run.Run({"-console"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // A page without a form is skipped.
  EXPECT_EQ(r.out, "[ Console installation finished ]\n");
  EXPECT_EQ(r.err, "");
  EXPECT_THAT(Entries(run.Path("tmp")), IsEmpty()) << "the lock file is removed";
}

TEST(EngineTest, BadCommandLinesAndUnreadableFilesShowTheUsage) {
  EngineRun run;
  test::WriteFile(run.Path("broken.xml"), "<AutomatedInstallation>");
  // Valid files, only too long: no real one comes near a mebibyte.
  const std::string padding((1 << 20) + 1, ' ');
  test::WriteFile(run.Path("long.xml"),
                  "<AutomatedInstallation>" + padding + "</AutomatedInstallation>\n");
  test::WriteFile(run.Path("long.properties"), "INSTALL_PATH=/x\n#" + padding + "\n");
  const std::string too_long = ": longer than 1048576 bytes";
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  const Case cases[] = {
      {{"-options"}, "option -options needs a value"},
      {{"-console", "answers.xml"}, "'answers.xml' cannot be combined with '-console'"},
      {{"missing.xml"},
       "cannot read the answer file " + run.Path("missing.xml") + ": No such file or directory"},
      {{run.Path("broken.xml")}, "cannot read the answer file " + run.Path("broken.xml")},
      {{"-console", "-defaults-file", "nowhere.properties"}, "cannot read the defaults file"},
      {{"-auto", "/dev/zero"}, "cannot read the answer file /dev/zero" + too_long},
      {{run.Path("long.xml")}, "cannot read the answer file " + run.Path("long.xml") + too_long},
      {{"-options", run.Path("long.properties")},
       "cannot read the options file " + run.Path("long.properties") + too_long},
      {{"-console", "-defaults-file", run.Path("long.properties")},
       "cannot read the defaults file " + run.Path("long.properties") + too_long},
  };
  for (const Case& c : cases) {
    std::string label = ::testing::PrintToString(c.args);
    test::ProcessResult r = run.Run(c.args);
    EXPECT_EQ(r.exit_code, 1) << label;
    EXPECT_THAT(r.err, HasSubstr(c.reason)) << label;
    EXPECT_THAT(r.err, HasSubstr("Usage: installer [options] [answer-file]")) << label;
    EXPECT_EQ(r.out, "") << label;
  }
}

// A file given as a pipe, as a shell's -options <(...) makes it, is read to
// its end like any other.
TEST(EngineTest, AnOptionsFileMayBeAPipe) {
  EngineRun run;
  test::ProcessResult r = run.Run({"-options", "/dev/stdin"}, "INSTALL_PATH=/x\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "[ Console installation finished ]\n");
}

TEST(EngineTest, GraphicalModeWithoutADisplayOrATerminalEndsWithOneLine) {
  EngineRun run;
  test::ProcessResult r = run.Run({});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "Graphical mode is not available (no display) and no terminal is attached: start "
            "the installer with -console on a terminal, or give an answer file.\n");
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(Entries(run.Path("tmp")), IsEmpty()) << "nothing is locked or written";
}

// The names in a file's dynamic symbol table ("-D"), those it defines only
// with "--defined-only"; versioned names of the system's libraries are left
// out.
std::set<std::string> DynamicSymbols(const std::string& file, bool defined_only) {
  std::vector<std::string> argv = {"nm", "-D", "-P"};
  if (defined_only) argv.push_back("--defined-only");
  argv.push_back(file);
  test::ProcessResult r = test::RunProcess(argv);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::set<std::string> names;
  std::istringstream lines(r.out);
  for (std::string name, rest; lines >> name && std::getline(lines, rest);) {
    if (name.find('@') == std::string::npos) names.insert(name);
  }
  return names;
}

// The engine exports to the graphical module what the module binds to, and
// nothing else of its own: every export of the engine's code or of the
// libraries linked into it is a name the module's symbol table holds. The
// module still loads against it: with a display that cannot be opened, the
// module itself says so.
TEST(EngineTest, TheEngineExportsOnlyWhatTheGraphicalModuleNames) {
  const std::string engine = test::BinPath("tarvenix-engine");
  const std::string module = test::BinPath("tarvenix-graphical.so");
  const std::set<std::string> exported = DynamicSymbols(engine, true);
  const std::set<std::string> named = DynamicSymbols(module, false);
  ASSERT_THAT(named, ::testing::Contains(::testing::HasSubstr("tarvenix")));
  std::vector<std::string> unnamed;  // the engine's own exports the module does not name
  for (const std::string& name : exported) {
    const bool ours = name.find("tarvenix") != std::string::npos ||
                      name.find("4pugi") != std::string::npos || name.starts_with("el_");
    if (ours && !named.contains(name)) unnamed.push_back(name);
  }
  EXPECT_THAT(unnamed, IsEmpty());

  EngineRun run;
  std::filesystem::create_directories(run.Path("engine"));
  std::filesystem::copy_file(engine, run.Path("engine/tarvenix-engine"));
  std::filesystem::copy_file(module, run.Path("engine/tarvenix-graphical.so"));
  std::vector<std::string> argv = run.Argv({});
  argv[0] = run.Path("engine/tarvenix-engine");
  test::ProcessOptions options;
  options.env = {{"DISPLAY", ":9999"},
                 {"WAYLAND_DISPLAY", std::nullopt},
                 {"TMPDIR", run.Path("tmp")},
                 {"TARVENIX_ENGINE_REPORT_HAND_OVER", std::nullopt}};
  options.cwd = run.Path("");
  test::ProcessResult r = test::RunProcess(argv, options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.err, ::testing::StartsWith("Graphical mode is not available ("));
  EXPECT_THAT(r.err, ::testing::Not(HasSubstr("cannot load")));
}

TEST(EngineTest, AnUnattendedRunReplaysTheAnswerFile) {
  EngineRun run;
  test::WriteFile(run.Path("auto-install.xml"), "<AutomatedInstallation langpack=\"eng\"/>\n");
  test::ProcessResult r = run.Run({run.Path("auto-install.xml")});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "[ Unattended installation started ]\n[ Unattended installation finished ]\n");
}

// A live holder is asked about on the console only: a run from an answer or
// properties file ends with one line and status 1 even with an answer on its
// standard input. A file nobody holds is taken over in every mode.
TEST(EngineTest, OnlyALiveLockHolderStopsTheInstaller) {
  enum class Holder { kNone, kInstaller, kUninstaller };
  enum class Mode { kConsole, kUnattended, kProperties };
  struct Case {
    const char* label;
    Holder holder;
    Mode mode;
    std::string input;
    bool multi_instance;
    int status;
    std::string out;  // a regular expression
    std::string err;  // a regular expression
  };
  const std::string question =
      "Another installer of Tarvenix seems to be running, or an earlier one did not end "
      "cleanly\\. Start this installer anyway\\?\nEnter Y for Yes, N for No: \n";
  const std::string console_done = "\\[ Console installation finished \\]\n";
  const std::string unattended_done =
      "\\[ Unattended installation started \\]\n\\[ Unattended installation finished \\]\n";
  const std::string held_line =
      "Another installer of Tarvenix is running \\(it holds .*/iz-Tarvenix\\.tmp\\); this "
      "installer ends without changing anything\\. .*\n";
  const std::string uninstaller_line = "The uninstaller of Tarvenix is running .*\n";
  const Case cases[] = {
      {"console, no", Holder::kInstaller, Mode::kConsole, "n\n", false, 0, question, ""},
      {"console, end of input", Holder::kInstaller, Mode::kConsole, "", false, 0, question, ""},
      {"console, yes", Holder::kInstaller, Mode::kConsole, "y\n", false, 0, question + console_done,
       ""},
      {"console, multi-instance", Holder::kInstaller, Mode::kConsole, "", true, 0, console_done,
       ""},
      {"console, uninstaller", Holder::kUninstaller, Mode::kConsole, "y\n", false, 1, "",
       uninstaller_line},
      {"multi-instance, uninstaller", Holder::kUninstaller, Mode::kUnattended, "", true, 1, "",
       uninstaller_line},
      {"unattended", Holder::kInstaller, Mode::kUnattended, "y\n", false, 1, "", held_line},
      {"properties", Holder::kInstaller, Mode::kProperties, "y\n", false, 1, "", held_line},
      {"stale, console", Holder::kNone, Mode::kConsole, "", false, 0, console_done, ""},
      {"stale, unattended", Holder::kNone, Mode::kUnattended, "", false, 0, unattended_done, ""},
      {"stale, properties", Holder::kNone, Mode::kProperties, "", false, 0, console_done, ""},
      {"stale, multi-instance", Holder::kNone, Mode::kConsole, "", true, 0, console_done, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EngineRun run;
    const std::string other =
        c.holder == Holder::kUninstaller ? "77 uninstaller\n" : "77 installer\n";
    ScopedFd held;
    if (c.holder == Holder::kNone) {
      test::WriteFile(run.Lock(), "left by a killed run\n");
    } else {
      held = test::HoldLockFile(run.Lock(), other);
    }
    if (c.multi_instance) run.properties()["MULTIINSTANCE"] = "true";
    test::WriteFile(run.Path("a.xml"), "<AutomatedInstallation langpack=\"eng\"/>\n");
    // The pages of this archive have no forms, so no key would be read.
    test::WriteFile(run.Path("o.properties"), "# nothing to answer\n");
    std::vector<std::string> args = {"-console"};
    if (c.mode == Mode::kUnattended) args = {run.Path("a.xml")};
    if (c.mode == Mode::kProperties) args = {"-options", run.Path("o.properties")};
    test::ProcessResult r = run.Run(args, c.input);
    EXPECT_EQ(r.exit_code, c.status) << r.err;
    EXPECT_THAT(r.out, ::testing::MatchesRegex(c.out));
    EXPECT_THAT(r.err, ::testing::MatchesRegex(c.err));
    if (c.holder == Holder::kNone) {
      EXPECT_THAT(Entries(run.Path("tmp")), IsEmpty()) << "taken over, then released";
    } else {
      EXPECT_EQ(test::ReadFile(run.Lock()), other) << "not ours to touch";
    }
  }
}

TEST(EngineTest, AFailedCheckEndsWithStatus1AndRemovesTheLock) {
  const std::string message =
      "Java JRE 64-Bit is required. Please install Java JRE 11.0.10 64-Bit or a more recent "
      "version\n";
  {
    EngineRun run;
    run.properties()["java.version"] = "11.0.20";
    test::ProcessResult r = run.Run({"-console"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, message) << "the console shows it";
    EXPECT_THAT(Entries(run.Path("tmp")), IsEmpty());
  }
  {
    EngineRun run;
    run.properties()["sun.arch.data.model"] = "32";
    test::WriteFile(run.Path("a.xml"), "<AutomatedInstallation/>");
    test::ProcessResult r = run.Run({run.Path("a.xml")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, message) << "unattended: the error stream";
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(Entries(run.Path("tmp")), IsEmpty());
  }
}

TEST(EngineTest, AStartUpFailureNamesTheRecordAndWithStacktraceWhereItHappened) {
  test::StartupArchive archive = FrameworkOnlyArchive();
  archive.omit.insert("panelsOrder");
  EngineRun run(archive);
  test::ProcessResult r = run.Run({"-console"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.err, ::testing::StartsWith("Failed to read resource: panelsOrder ("));
  EXPECT_THAT(r.err, ::testing::Not(HasSubstr("during:")));
  r = run.Run({"-console", "-stacktrace"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.err, HasSubstr("\n    during: start-up from "));
  EXPECT_THAT(Entries(run.Path("tmp")), IsEmpty());
}

TEST(EngineTest, LogLevelsAndLogFile) {
  EngineRun run;
  test::StartupArchive archive = FrameworkOnlyArchive();
  test::ProcessResult quiet = run.Run({"-console"});
  EXPECT_EQ(quiet.err, "");
  test::ProcessResult debug = run.Run({"-console", "-debug"});
  EXPECT_THAT(debug.err, HasSubstr("FINE: Default installation path: "));
  EXPECT_THAT(debug.err, ::testing::Not(HasSubstr("FINEST:")));
  test::ProcessResult to_file = run.Run({"-console", "-trace", "-logfile", run.Path("log")});
  EXPECT_EQ(to_file.err, "");
  EXPECT_THAT(test::ReadFile(run.Path("log")), HasSubstr("FINE: Lock file created: "));
}

// The engine works in the installer's directory, where the launcher moved;
// the files the user named relative to where they stood are taken from the
// start directory the launcher passes on.
TEST(EngineTest, RelativeFilesCountFromTheStartDirectory) {
  EngineRun run;
  const std::string start = run.Path("user dir");
  run.set_start_dir(start);
  test::WriteFile(start + "/answers.xml", "<AutomatedInstallation langpack=\"eng\"/>\n");
  test::WriteFile(start + "/defaults.properties", "A=b\n");
  // A decoy where the engine works: reading it would be the fault.
  test::WriteFile(run.Path("answers.xml"), "<broken");
  test::ProcessResult r = run.Run(
      {"-trace", "-logfile", "run.log", "-defaults-file", "defaults.properties", "answers.xml"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "[ Unattended installation started ]\n[ Unattended installation finished ]\n");
  EXPECT_THAT(test::ReadFile(start + "/run.log"), HasSubstr("FINE: Lock file created: "));
  EXPECT_FALSE(Exists(run.Path("run.log")));

  test::ProcessResult tmpl = run.Run({"-options-template", "template.properties"});
  EXPECT_EQ(tmpl.exit_code, 0) << tmpl.err;
  EXPECT_TRUE(Exists(start + "/template.properties"));
  EXPECT_FALSE(Exists(run.Path("template.properties")));
}

// A file name holding a parenthesis: the installer runs again from a copy in
// the temporary directory, on the runtime of java.home, with every argument
// of the user's, and ends with that run's status; the copy is gone
// afterwards. The copy runs under this run's lock decision, and a lock that
// another installer holds is never removed.
TEST(EngineTest, ANameWithAParenthesisRelaunchesFromACopy) {
  for (bool other_holds : {false, true}) {
    SCOPED_TRACE(other_holds ? "another installer holds the lock" : "the lock is free");
    EngineRun run(FrameworkOnlyArchive(), "Tarvenix-installer (1)");
    std::string record = run.Path("java-args");
    test::WriteFile(run.Path("jre/bin/java"),
                    "#!/bin/sh\n"
                    "{ echo \"$#\"; for a in \"$1\" \"$2\" \"$5\" \"$6\" \"$7\"; do echo \"$a\"; "
                    "done; basename \"$4\"; pwd; ls \"$TMPDIR\"; } > '" +
                        record + "'\nexit 7\n",
                    0755);
    ScopedFd held;
    if (other_holds) held = test::HoldLockFile(run.Lock(), "77 installer\n");
    run.properties()["INSTALL_PATH"] = "/opt/x y";
    test::ProcessResult r = run.Run({"-console", "-language", "eng"}, "y\n");
    EXPECT_EQ(r.exit_code, 7) << r.err;
    std::string seen = test::ReadFile(record);
    EXPECT_THAT(seen, ::testing::MatchesRegex(
                          "7\n-DINSTALL_PATH=/opt/x y\n-DMULTIINSTANCE=true\n-console\n-language\n"
                          "eng\nHalvoria[0-9]+\\.jar\n" +
                          run.Path("") + "?\nHalvoria[0-9]+\\.jar\niz-Tarvenix\\.tmp\n"))
        << "the user's arguments, the working directory kept, the copy and the lock file in "
           "the temporary directory";
    if (other_holds) {
      EXPECT_EQ(test::ReadFile(run.Lock()), "77 installer\n") << "not ours to remove";
    } else {
      EXPECT_THAT(Entries(run.Path("tmp")), IsEmpty());
    }
  }
}

// SIGTERM while the installer holds the lock: it is removed and the signal
// ends the process. The run is held by an options template written into a
// pipe nobody reads yet.
TEST(EngineTest, SigtermRemovesTheLockFile) {
  EngineRun run;
  std::string fifo = run.Path("template.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::string> argv = run.Argv({"-options-template", fifo});
  std::string tmpdir = run.Path("tmp");
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("TMPDIR", tmpdir.c_str(), 1);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    _exit(127);
  }
  bool locked = false;
  for (int i = 0; i < 300 && !locked; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    locked = Exists(run.Lock());
  }
  EXPECT_TRUE(locked);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // on to the template
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_FALSE(Exists(run.Lock()));
}

TEST(EngineTest, TheHandOverReportStaysAvailable) {
  EngineRun run;
  test::ProcessOptions options;
  options.env["TARVENIX_ENGINE_REPORT_HAND_OVER"] = "1";
  test::ProcessResult r = test::RunProcess(run.Argv({"a b", "-console"}), options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::StartsWith("mode install\narchive "));
  EXPECT_THAT(r.out, ::testing::EndsWith("argument a b\nargument -console\n"));
}

}  // namespace
}  // namespace tarvenix
