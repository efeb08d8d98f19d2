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
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/scoped_fd.h"
#include "common/test_support.h"
#include "framework/hand_over.h"

namespace tarvenix {
namespace {

namespace fs = std::filesystem;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::RunProcess;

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

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  return names;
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
  // unless `engine` is empty, the file `engine` as the engine entry.
  std::string MakeJar(const std::string& name, const std::string& main_class,
                      const std::string& engine) {
    std::string jar = work_ / name;
    std::vector<std::string> argv = {
        testing::JdkPath("bin/jar"),    "--create", "--file", jar, "--main-class", main_class, "-C",
        TARVENIX_BOOTSTRAP_CLASSES_DIR, "."};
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
    testing::WriteFile(path, text, 0755);
    return path;
  }

  std::vector<std::string> JavaArgv(const std::vector<std::string>& java_options,
                                    const std::string& jar,
                                    const std::vector<std::string>& user_args) {
    std::vector<std::string> argv = {testing::DistPath("jre/bin/java")};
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
    options.input = std::move(input);
    return RunProcess(JavaArgv(java_options, jar, user_args), options);
  }

  testing::TempDir root_;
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
  std::string release = testing::ReadFile(testing::DistPath("jre/release"));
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
        {testing::JdkPath("bin/jar"), "--update", "--file", jar, "--main-class", c.main_class});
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
    EXPECT_EQ(got.java_home, fs::canonical(testing::DistPath("jre")).string());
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
  std::string user = testing::RunProcess({"id", "-un"}).out;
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
       "-Djava.io.tmpdir=" + root_.Path("missing"), "no temporary directory"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string jar = MakeJar("broken-" + std::to_string(++n) + ".jar", kInstallerClass, c.engine);
    ProcessOptions options;
    options.cwd = work_;
    options.env["JAVA_TOOL_OPTIONS"] = c.tool_options;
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

// Ctrl-C in a terminal signals the whole foreground process group: the runtime
// and the engine. The engine may take its time to finish; its directory must
// stay until it has.
TEST_F(BootstrapTest, InterruptWaitsForTheEngineThenRemovesItsDirectory) {
  std::string mark = root_.Path("mark");
  std::string engine = Script("slow-engine.sh",
                              "#!/bin/sh\n"
                              "trap 'sleep 1; if [ -e \"$0\" ]; then echo present; else echo gone; "
                              "fi > \"$MARK\"; exit 3' INT\n"
                              "echo ready\n"
                              "while :; do sleep 0.1; done\n");
  std::string jar = MakeJar("setup.jar", kInstallerClass, engine);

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
    ::signal(SIGINT, SIG_DFL);
    ::dup2(out_w.get(), 1);
    if (::chdir(cwd.c_str()) != 0) _exit(126);
    ::execve(argv_c[0], argv_c.data(), env_c.data());
    _exit(127);
  }
  out_w.Reset();
  // Whatever fails below, no runtime is left running.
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
  while (seen.find("ready\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd pfd = {out_r.get(), POLLIN, 0};
    if (::poll(&pfd, 1, 1000) <= 0) continue;
    char buf[256];
    ssize_t n = ::read(out_r.get(), buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(seen, "ready\n");
  ASSERT_EQ(Entries(root_.Path("tmp")).size(), 1u) << "the engine runs from its own directory";
  ::kill(-pid, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  reaper.reaped = true;
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(testing::ReadFile(mark), "present\n");
  EXPECT_THAT(Entries(root_.Path("tmp")), ::testing::IsEmpty()) << "temporary files left";
}

}  // namespace
}  // namespace tarvenix
