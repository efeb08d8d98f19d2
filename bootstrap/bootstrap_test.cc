// The bootstrap classes on the real runtime of build/dist/jre, started the way
// the launcher starts them: "java -jar <archive> <user arguments>".

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/scoped_fd.h"
#include "common/test_support.h"
#include "framework/base/hand_over.h"

namespace tarvenix {
namespace {

using test::Entries;

namespace fs = std::filesystem;
using test::ProcessOptions;
using test::ProcessResult;
using test::RunProcess;

constexpr char kEngineEntry[] = "com/izforge/izpack/core/native/tarvenix-engine";
constexpr char kInstallerClass[] = "com.izforge.izpack.installer.bootstrap.Installer";
constexpr char kUninstallerClass[] = "com.izforge.izpack.uninstaller.Uninstaller";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// stderr without the runtime's notice about JAVA_TOOL_OPTIONS.
std::vector<std::string> ErrLines(const std::string& err) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(err)) {
    if (!line.starts_with("Picked up JAVA_TOOL_OPTIONS")) lines.push_back(line);
  }
  return lines;
}

class BootstrapTest : public ::testing::Test {
 protected:
  BootstrapTest() {
    // The runtime hands the archive over as a URL: blanks, parentheses, '%' and
    // '#' all come out encoded there.
    work_ = fs::canonical(root_.path()) / "in st (1) 50%#";
    fs::create_directories(work_);
    fs::create_directories(root_.Path("tmp"));
  }

  // An archive of the bootstrap classes with `main_class` as Main-Class and,
  // unless `engine` is empty, the file `engine` as the engine entry; `stored`
  // leaves the entries uncompressed, so that the engine's bytes are in the file
  // as they are.
  std::string MakeJar(const std::string& name, const std::string& main_class,
                      const std::string& engine, bool stored = false) {
    std::string jar = work_ / name;
    std::vector<std::string> argv = {
        test::JdkPath("bin/jar"),       "--create", "--file", jar, "--main-class", main_class, "-C",
        TARVENIX_BOOTSTRAP_CLASSES_DIR, "."};
    if (stored) argv.insert(argv.begin() + 2, "--no-compress");
    if (!engine.empty()) {
      std::string stage = root_.Path("stage-" + name);
      fs::create_directories(fs::path(stage + "/" + kEngineEntry).parent_path());
      if (fs::is_directory(engine)) {
        fs::create_directories(stage + "/" + kEngineEntry);
      } else {
        fs::copy_file(engine, stage + "/" + kEngineEntry);
      }
      argv.insert(argv.end(), {"-C", stage, kEngineEntry});
    }
    ProcessResult r = RunProcess(argv);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return jar;
  }

  // A fixture engine: a script that the bootstrap runs in place of the real one.
  std::string Script(const std::string& name, const std::string& text) {
    std::string path = root_.Path(name);
    test::WriteFile(path, text, 0755);
    return path;
  }

  std::vector<std::string> JavaArgv(const std::vector<std::string>& java_options,
                                    const std::string& jar,
                                    const std::vector<std::string>& user_args) {
    std::vector<std::string> argv = {test::DistPath("jre/bin/java")};
    argv.insert(argv.end(), java_options.begin(), java_options.end());
    argv.insert(argv.end(), {"-jar", fs::path(jar).filename()});
    argv.insert(argv.end(), user_args.begin(), user_args.end());
    return argv;
  }

  std::string ToolOptions() const { return "-Djava.io.tmpdir=" + root_.Path("tmp"); }

  ProcessResult RunJava(const std::vector<std::string>& java_options, const std::string& jar,
                        const std::vector<std::string>& user_args,
                        std::optional<std::string> input = std::nullopt) {
    ProcessOptions options;
    options.cwd = work_;
    options.env["JAVA_TOOL_OPTIONS"] = ToolOptions();
    options.env["TMPDIR"] = std::nullopt;
    options.input = std::move(input);
    return RunProcess(JavaArgv(java_options, jar, user_args), options);
  }

  test::TempDir root_;
  fs::path work_;
};

// The engine's side of the contract is its own parser: whatever the bootstrap
// passes must parse into exactly the values the runtime had. The engine here
// writes its argument vector back, NUL-separated, so an empty argument shows.
TEST_F(BootstrapTest, BothEntriesHandOverWhatTheEngineParses) {
  struct Case {
    const char* main_class;
    std::vector<std::string> java_options;
    HandOver::Mode mode;
    std::map<std::string, std::string> optional_properties;
  };
  const Case cases[] = {
      {kInstallerClass, {}, HandOver::Mode::kInstall, {}},
      {kInstallerClass,
       {"-DINSTALL_PATH=/opt/my app=1", "-DMULTIINSTANCE=true"},
       HandOver::Mode::kInstall,
       {{"INSTALL_PATH", "/opt/my app=1"}, {"MULTIINSTANCE", "true"}}},
      {kUninstallerClass,
       {"-DMULTIINSTANCE="},
       HandOver::Mode::kUninstall,
       {{"MULTIINSTANCE", ""}}},
  };
  std::string release = test::ReadFile(test::DistPath("jre/release"));
  size_t at = release.find("JAVA_VERSION=\"");
  ASSERT_NE(at, std::string::npos) << release;
  at += std::strlen("JAVA_VERSION=\"");
  std::string java_version = release.substr(at, release.find('"', at) - at);
  utsname uts;
  ASSERT_EQ(::uname(&uts), 0);
  std::string os_arch = std::string(uts.machine) == "x86_64" ? "amd64" : uts.machine;

  std::string engine = Script("argv-engine.sh",
                              "#!/bin/sh\n"
                              "printf '%s\\0' \"$0\" \"$@\"\n");
  std::string jar = MakeJar("setup (1).jar", kInstallerClass, engine);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.main_class);
    ProcessResult update = RunProcess(
        {test::JdkPath("bin/jar"), "--update", "--file", jar, "--main-class", c.main_class});
    ASSERT_EQ(update.exit_code, 0) << update.err;
    std::vector<std::string> options = c.java_options;
    options.insert(options.end(), {"-Duser.home=/home/a b=c", "-Duser.name=tester"});
    const std::vector<std::string> user_args = {"a", "b c", "", "-console", "--mode"};
    ProcessResult r = RunJava(options, jar, user_args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(ErrLines(r.err), ::testing::IsEmpty());

    std::vector<std::string> argv_text;
    for (size_t start = 0, end; (end = r.out.find('\0', start)) != std::string::npos;
         start = end + 1) {
      argv_text.push_back(r.out.substr(start, end - start));
    }
    std::vector<char*> argv;
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    HandOver got;
    std::string err;
    ASSERT_TRUE(ParseHandOver(static_cast<int>(argv.size()), argv.data(), &got, &err)) << err;

    std::map<std::string, std::string> properties = {
        {"file.separator", "/"}, {"java.version", java_version}, {"os.arch", os_arch},
        {"os.name", "Linux"},    {"sun.arch.data.model", "64"},  {"user.home", "/home/a b=c"},
        {"user.name", "tester"}};
    properties.insert(c.optional_properties.begin(), c.optional_properties.end());
    EXPECT_EQ(got.mode, c.mode);
    EXPECT_EQ(got.archive, (work_ / "setup (1).jar").string());
    EXPECT_EQ(got.java_home, fs::canonical(test::DistPath("jre")).string());
    EXPECT_EQ(got.properties, properties);
    EXPECT_EQ(got.user_args, user_args);
    EXPECT_THAT(Entries(root_.Path("tmp")), ::testing::IsEmpty()) << "temporary files left";
  }
}

TEST_F(BootstrapTest, StdinOutputAndStatusPassThroughAndTheEngineIsPrivate) {
  std::string engine = Script("engine.sh",
                              "#!/bin/sh\n"
                              "IFS= read -r line\n"
                              "printf 'read: %s\\n' \"$line\"\n"
                              "echo to-stderr >&2\n"
                              "stat -c '%a %U' \"$(dirname \"$0\")\" \"$0\"\n"
                              "exit 7\n");
  std::string jar = MakeJar("setup.jar", kInstallerClass, engine);
  ProcessResult r = RunJava({}, jar, {}, "hello  world\nsecond\n");
  std::string user = test::RunProcess({"id", "-un"}).out;
  user.pop_back();
  EXPECT_EQ(r.exit_code, 7) << r.err;
  EXPECT_EQ(Lines(r.out),
            (std::vector<std::string>{"read: hello  world", "700 " + user, "700 " + user}));
  EXPECT_THAT(ErrLines(r.err), ::testing::ElementsAre("to-stderr"));
  EXPECT_THAT(Entries(root_.Path("tmp")), ::testing::IsEmpty()) << "temporary files left";
}

TEST_F(BootstrapTest, AnEngineThatCannotRunGivesOneLineAndStatus1) {
  std::string directory_engine = root_.Path("as-directory");
  fs::create_directories(directory_engine);
  // A home directory in which no ~/.cache can be made.
  std::string file_home = Script("file-home", "");
  struct Case {
    const char* label;
    std::string engine;  // empty: no engine entry
    std::string tool_options;
    std::string reason;
  };
  const Case cases[] = {
      {"no engine entry", "", ToolOptions(), std::string("holds no entry ") + kEngineEntry},
      {"engine entry is a directory", directory_engine, ToolOptions(),
       std::string("holds no entry ") + kEngineEntry},
      // The runtime would hand an empty file to /bin/sh, which runs it as an empty script and
      // reports success.
      {"empty engine", Script("empty", ""), ToolOptions(), "is empty"},
      {"engine cannot be started", Script("bad-interpreter", "#!/nonexistent/interpreter\n"),
       ToolOptions(), "No such file or directory"},
      {"no temporary directory", Script("never-run", "#!/bin/sh\necho ran\n"),
       "-Djava.io.tmpdir=" + root_.Path("missing") + " -Duser.home=" + file_home,
       "no directory in which it can be executed; tried " + root_.Path("missing-too") +
           " (TMPDIR)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string jar = MakeJar("broken-" + std::to_string(++n) + ".jar", kInstallerClass, c.engine);
    ProcessOptions options;
    options.cwd = work_;
    options.env["JAVA_TOOL_OPTIONS"] = c.tool_options;
    options.env["TMPDIR"] = root_.Path("missing-too");
    options.env["XDG_RUNTIME_DIR"] = std::nullopt;
    ProcessResult r = RunProcess(JavaArgv({}, jar, {"a"}), options);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    std::vector<std::string> err = ErrLines(r.err);
    ASSERT_EQ(err.size(), 1u) << r.err;
    EXPECT_THAT(err[0], ::testing::HasSubstr(jar));
    EXPECT_THAT(err[0], ::testing::HasSubstr(c.reason));
    EXPECT_THAT(Entries(root_.Path("tmp")), ::testing::IsEmpty()) << "temporary files left";
  }
}

// The engine is where the work is: a signal that ends the runtime reaches it,
// and the runtime waits for it, so that it can undo what it did. Ctrl-C in a
// terminal signals the whole foreground process group (runtime and engine);
// a signal from elsewhere reaches the runtime only, which passes it on. The
// engine's directory stays until it has ended, and its status is the one the
// runtime exits with.
TEST_F(BootstrapTest, SignalsReachTheEngineWhichIsWaitedForThenItsDirectoryGoes) {
  std::string mark = root_.Path("mark");
  std::string engine = Script("slow-engine.sh",
                              "#!/bin/sh\n"
                              "stop() { trap '' INT TERM HUP; sleep 1;\n"
                              "  if [ -e \"$0\" ]; then echo \"present $1\"; else "
                              "echo \"gone $1\"; fi > \"$MARK\"; exit 3; }\n"
                              "trap 'stop INT' INT\n"
                              "trap 'stop TERM' TERM\n"
                              "trap 'stop HUP' HUP\n"
                              "echo ready\n"
                              "while :; do sleep 0.1; done\n");
  std::string jar = MakeJar("setup.jar", kInstallerClass, engine);
  struct Case {
    const char* label;
    int signal;
    bool whole_group;
    const char* engine_got;  // the first signal the engine sees
  };
  const Case cases[] = {
      {"Ctrl-C in a terminal", SIGINT, true, "INT"},
      {"SIGINT to the runtime", SIGINT, false, "TERM"},
      {"SIGTERM to the runtime", SIGTERM, false, "TERM"},
      {"SIGHUP to the runtime", SIGHUP, false, "TERM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(mark);
    std::vector<std::string> argv = JavaArgv({}, jar, {});
    std::vector<std::string> env = {"JAVA_TOOL_OPTIONS=" + ToolOptions(), "MARK=" + mark,
                                    "PATH=/usr/bin:/bin"};
    std::vector<char*> argv_c, env_c;
    for (auto& a : argv) argv_c.push_back(a.data());
    argv_c.push_back(nullptr);
    for (auto& e : env) env_c.push_back(e.data());
    env_c.push_back(nullptr);
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ScopedFd out_r(out[0]), out_w(out[1]);
    std::string cwd = work_;
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::setpgid(0, 0);
      for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
      ::dup2(out_w.get(), 1);
      if (::chdir(cwd.c_str()) != 0) _exit(126);
      ::execve(argv_c[0], argv_c.data(), env_c.data());
      _exit(127);
    }
    out_w.Reset();
    // Whatever fails below, no runtime or engine is left running.
    struct Reaper {
      pid_t pid;
      bool reaped = false;
      ~Reaper() {
        if (reaped) return;
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    } reaper{pid};

    std::string seen;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (seen.find("ready\n") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      pollfd pfd = {out_r.get(), POLLIN, 0};
      if (::poll(&pfd, 1, 1000) <= 0) continue;
      char buf[256];
      ssize_t n = ::read(out_r.get(), buf, sizeof buf);
      if (n <= 0) break;
      seen.append(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(seen, "ready\n");
    ASSERT_EQ(Entries(root_.Path("tmp")).size(), 1u) << "the engine runs from its own directory";
    ::kill(c.whole_group ? -pid : pid, c.signal);
    // A runtime that does not pass the signal on would wait for ever.
    int status = 0;
    pid_t got = 0;
    for (int i = 0; i < 300 && got == 0; ++i) {
      got = ::waitpid(pid, &status, WNOHANG);
      if (got == 0) ::usleep(100 * 1000);
    }
    ASSERT_EQ(got, pid) << "the runtime did not end within 30 s";
    reaper.reaped = true;
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(test::ReadFile(mark), std::string("present ") + c.engine_got + "\n");
    EXPECT_THAT(Entries(root_.Path("tmp")), ::testing::IsEmpty()) << "temporary files left";
  }
}

// A damaged installer or uninstaller file must not run whatever its engine
// entry now holds: the bytes are checked against the size and CRC-32 that the
// archive records for them.
TEST_F(BootstrapTest, ADamagedEngineIsNotRun) {
  struct Case {
    const char* main_class;
    std::string line_start;
  };
  const Case cases[] = {
      {kInstallerClass, "The installer file is damaged: "},
      {kUninstallerClass, "The uninstaller file is damaged: "},
  };
  std::string mark = root_.Path("ran");
  std::string engine = Script("engine.sh",
                              "#!/bin/sh\n"
                              "touch \"$MARK\" # engine-body-0123456789\n");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.main_class);
    std::string jar = MakeJar("damaged-" + std::to_string(++n) + ".jar", c.main_class, engine,
                              /*stored=*/true);
    std::string bytes = test::ReadFile(jar);
    size_t at = bytes.find("engine-body-0123456789");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.find("engine-body-0123456789", at + 1), std::string::npos);
    bytes[at + 12] = '#';  // one byte, the size unchanged
    test::WriteFile(jar, bytes);

    ProcessOptions options;
    options.cwd = work_;
    options.env["JAVA_TOOL_OPTIONS"] = ToolOptions();
    options.env["TMPDIR"] = std::nullopt;
    options.env["MARK"] = mark;
    ProcessResult r = RunProcess(JavaArgv({}, jar, {}), options);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    std::vector<std::string> err = ErrLines(r.err);
    ASSERT_EQ(err.size(), 1u) << r.err;
    EXPECT_THAT(err[0], ::testing::StartsWith(c.line_start + jar + ": "));
    EXPECT_THAT(err[0], ::testing::HasSubstr("CRC-32"));
    EXPECT_FALSE(fs::exists(mark)) << "the damaged engine ran";
    EXPECT_THAT(Entries(root_.Path("tmp")), ::testing::IsEmpty()) << "temporary files left";
  }
}

// The engine goes to the first of TMPDIR, the runtime's temporary directory,
// $XDG_RUNTIME_DIR and ~/.cache in which a private directory can be made;
// when none can be used, the line says what was tried and why. (Directories
// mounted noexec are the e2e tests' part.)
TEST_F(BootstrapTest, TheEngineRunsFromTheFirstPlaceThatWorks) {
  std::string engine = Script("where-engine.sh",
                              "#!/bin/sh\n"
                              "dirname \"$(dirname \"$0\")\"\n"
                              "stat -c '%a' \"$(dirname \"$0\")\"\n");
  std::string jar = MakeJar("setup.jar", kInstallerClass, engine);
  const std::string a = root_.Path("a"), b = root_.Path("b"), c = root_.Path("c");
  const std::string home = root_.Path("home"), missing = root_.Path("missing");
  const std::string file = Script("a-file", "");
  for (const std::string& d : {a, b, c, home}) fs::create_directories(d);
  struct Case {
    const char* label;
    std::optional<std::string> tmpdir;
    std::string java_tmpdir;
    std::optional<std::string> runtime_dir;
    std::string user_home;
    std::string used;  // empty: none works
  };
  const Case cases[] = {
      {"TMPDIR first", a, b, c, home, a},
      {"TMPDIR unset", std::nullopt, b, c, home, b},
      {"TMPDIR empty", "", b, c, home, b},
      {"neither temporary directory exists", missing, missing + "2", c, home, c},
      {"temporary directory is a file", file, file, c, home, c},
      {"only the cache", missing, missing, std::nullopt, home, home + "/.cache"},
      {"nothing works", missing, missing, std::nullopt, file, ""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.label);
    ProcessOptions options;
    options.cwd = work_;
    options.env["JAVA_TOOL_OPTIONS"] =
        "-Djava.io.tmpdir=" + t.java_tmpdir + " -Duser.home=" + t.user_home;
    options.env["TMPDIR"] = t.tmpdir;
    options.env["XDG_RUNTIME_DIR"] = t.runtime_dir;
    ProcessResult r = RunProcess(JavaArgv({}, jar, {}), options);
    if (t.used.empty()) {
      EXPECT_EQ(r.exit_code, 1);
      std::vector<std::string> err = ErrLines(r.err);
      ASSERT_EQ(err.size(), 1u) << r.err;
      EXPECT_THAT(err[0], ::testing::StartsWith("Cannot run the engine of " + jar +
                                                ": no directory in which it can be executed;"
                                                " tried " +
                                                missing + " (TMPDIR): "));
      // The same directory is tried once; each place that was tried is named.
      EXPECT_THAT(err[0], ::testing::Not(::testing::HasSubstr("(java.io.tmpdir)")));
      EXPECT_THAT(err[0], ::testing::HasSubstr("; XDG_RUNTIME_DIR is not set; " + t.user_home +
                                               "/.cache (~/.cache): "));
      continue;
    }
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{t.used, "700"}));
    EXPECT_THAT(Entries(t.used), ::testing::IsEmpty()) << "temporary files left";
  }
  EXPECT_EQ(fs::status(home + "/.cache").permissions(), fs::perms::owner_all);
}

// The hand-over stands between the runtime's start and the engine's at every
// start, so it keeps clear of the parts of the runtime that cost milliseconds
// to load or that make the runtime generate classes: no invokedynamic (string
// concatenation and lambdas link through generated classes), and a run loads
// none of the classes behind a SecureRandom (a temporary directory's name),
// a file channel (a Files stream) or the tree walker (removing a directory).
TEST_F(BootstrapTest, TheHandOverKeepsClearOfCostlyPartsOfTheRuntime) {
  std::vector<std::string> javap = {test::JdkPath("bin/javap"), "-c", "-p"};
  for (const fs::directory_entry& e :
       fs::recursive_directory_iterator(TARVENIX_BOOTSTRAP_CLASSES_DIR)) {
    if (e.path().extension() == ".class") javap.push_back(e.path());
  }
  ASSERT_GT(javap.size(), 3u);
  ProcessResult code = RunProcess(javap);
  ASSERT_EQ(code.exit_code, 0) << code.err;
  ASSERT_THAT(code.out,
              ::testing::HasSubstr("class com.izforge.izpack.uninstaller.EngineHandOver"));
  std::vector<std::string> dynamic_calls;  // "class: instruction"
  std::string current_class;
  for (const std::string& line : Lines(code.out)) {
    if (!line.starts_with(" ") && line.ends_with("{")) current_class = line;
    if (line.find("invokedynamic") != std::string::npos) {
      dynamic_calls.push_back(current_class + ": " + line);
    }
  }
  EXPECT_THAT(dynamic_calls, ::testing::IsEmpty());

  std::string engine = Script("engine.sh", "#!/bin/sh\necho ran\n");
  std::string jar = MakeJar("setup.jar", kInstallerClass, engine);
  std::string log = root_.Path("classes.log");
  ProcessResult r = RunJava({"-Xlog:class+load=info:file=" + log}, jar, {});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "ran\n");
  // "[0.066s][info][class,load] java.lang.Object source: jrt:/java.base"
  const std::set<std::string> costly = {"java.security.SecureRandom",
                                        "java.nio.channels.FileChannel",
                                        "java.nio.file.FileTreeWalker"};
  bool process_loaded = false;
  std::vector<std::string> costly_loaded;
  for (const std::string& line : Lines(test::ReadFile(log))) {
    std::istringstream fields(line);
    std::string decorations, name;
    if (!(fields >> decorations >> name)) continue;
    if (name == "java.lang.ProcessBuilder") process_loaded = true;
    if (costly.contains(name)) costly_loaded.push_back(name);
  }
  ASSERT_TRUE(process_loaded) << "no class loading logged in " << log;
  EXPECT_THAT(costly_loaded, ::testing::IsEmpty());
  EXPECT_THAT(Entries(root_.Path("tmp")), ::testing::IsEmpty()) << "temporary files left";
}

}  // namespace
}  // namespace tarvenix
