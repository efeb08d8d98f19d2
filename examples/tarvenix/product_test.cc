// The demo product run on the delivered runtime: the application, the product file in
// both of its forms, the plug-in it holds open while running, and the third-party
// plug-in's self-installation.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "common/scoped_fd.h"
#include "common/test_support.h"
#include "examples/tarvenix/content_writer.h"
#include "examples/tarvenix/file_sink.h"
#include "examples/tarvenix/stored_zip.h"

namespace tarvenix {
namespace {

namespace fs = std::filesystem;
using test::ProcessOptions;
using test::RunProcess;
using test::TempDir;

std::string Java() { return test::DistPath("jre/bin/java"); }

// Writes the product file: the launcher, filler up to `size` (0: none), the archive.
void WriteProduct(const std::string& path, const std::string& launcher, uint64_t size) {
  PlannedFile f;
  f.kind = ContentKind::kProduct;
  f.source = launcher;
  f.jar = TARVENIX_DEMO_APP_JAR;
  // Without filler the size has to be the exact sum of both parts, so f.jar must be set before
  // this line.
  f.size = size != 0 ? size : fs::file_size(launcher) + fs::file_size(f.jar);
  fs::create_directories(fs::path(path).parent_path());
  FileSink sink;
  RandomSource rng(1);
  std::string err;
  // A failed ASSERT returns from this helper only; the calling test carries on and is marked as
  // failed.
  ASSERT_TRUE(sink.Open(path, 0755, f.size, &err)) << err;
  ASSERT_TRUE(WriteContent(f, &rng, &sink, &err)) << err;
  ASSERT_TRUE(sink.Finish(kPayloadMtime, &err)) << err;
  ASSERT_EQ(fs::file_size(path), f.size);
}

std::string Launcher() { return test::BinPath("launcher"); }

// The empty argument in the last case must give a line of its own, which shows that arguments are
// neither dropped nor joined.
TEST(ProductTest, PrintsNameVersionAndEachArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{}, "Tarvenix 6.18.1\n"},
      {{"a"}, "Tarvenix 6.18.1\narg: a\n"},
      {{"with blank", "", "x.ioc"}, "Tarvenix 6.18.1\narg: with blank\narg: \narg: x.ioc\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {Java(), "-jar", TARVENIX_DEMO_APP_JAR};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = RunProcess(argv);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.expected);
  }
}

TEST(ProductTest, ProductFileRunsAsAnArchiveWithAndWithoutFiller) {
  if (!fs::exists(Launcher())) GTEST_SKIP() << "no launcher built at " << Launcher();
  TempDir dir;
  // Size 0 means no filler, and 113078149 is the product's size at full scale. Java finds a zip
  // archive's directory from the end of the file, so the launcher and filler in front do not stop
  // it from opening the archive.
  for (uint64_t size : {uint64_t{0}, uint64_t{113078149}}) {
    SCOPED_TRACE(size);
    WriteProduct(dir.Path("Tarvenix"), Launcher(), size);
    auto r = RunProcess({Java(), "-jar", dir.Path("Tarvenix"), "one", "two"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "Tarvenix 6.18.1\narg: one\narg: two\n");
    fs::remove(dir.Path("Tarvenix"));
  }
}

TEST(ProductTest, StartedThroughItsLauncherGetsTheProjectFileAsAnAbsolutePath) {
  if (!fs::exists(Launcher())) GTEST_SKIP() << "no launcher built at " << Launcher();
  TempDir dir;
  WriteProduct(dir.Path("inst/Tarvenix"), Launcher(), 0);
  // No java command is given in this test; the delivered runtime is linked in as "jre" beside the
  // product.
  fs::create_directory_symlink(test::DistPath("jre"), dir.Path("inst/jre"));
  fs::create_directories(dir.Path("work"));
  ProcessOptions options;
  options.cwd = dir.Path("work");
  options.env["JLAUNCHER_SEARCH_ENABLE"] = std::nullopt;
  auto r = RunProcess({dir.Path("inst/Tarvenix"), "demo.ioc"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  // The child runs in "work", so the relative name "demo.ioc" has to arrive as the path of that
  // directory plus the name. The file itself is never made.
  std::string expected = "Tarvenix 6.18.1\narg: " + dir.Path("work/demo.ioc") + "\n";
  // Only the end of the output is compared, so lines printed earlier are allowed. The length check
  // keeps the subtraction below from wrapping around.
  ASSERT_GE(r.out.size(), expected.size()) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - expected.size()), expected) << r.out;
}

// A child whose standard output is read line by line; killed and reaped when destroyed.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the program that is started. The copy that dup2()
    // puts on descriptor 1 does not inherit the flag and stays open.
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ScopedFd read_end(fds[0]), write_end(fds[1]);
    std::vector<char*> args;
    // execv() takes pointers to non-const characters, so the arguments are copied first. The
    // pointers lead into these strings, which must not change before the fork.
    std::vector<std::string> copy = argv;
    for (std::string& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(write_end.get(), 1);
      ::execv(args[0], args.data());
      // Reached only when execv() failed. _exit() leaves without running the exit handlers copied
      // from the test process.
      _exit(127);
    }
    // The parent's write end closes when the constructor returns. If it stayed open, the reader
    // would never see the end of the output.
    out_ = std::move(read_end);
  }
  ~Child() {
    // After Kill() or a failed fork pid_ is -1, and kill() with -1 would signal every process the
    // user may signal.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The output up to and including the first line starting with `prefix`, or what came
  // before the time ran out.
  std::string ReadUntil(const std::string& prefix, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string text;
    while (std::chrono::steady_clock::now() < deadline) {
      size_t at = text.find("\n" + prefix);
      // The newline before the prefix ties the match to the start of a line, and the second search
      // waits until that line is complete, since a read can end in the middle of it.
      if (at != std::string::npos && text.find('\n', at + 1) != std::string::npos) break;
      pollfd p = {out_.get(), POLLIN, 0};
      // Waits 100 ms at a time, so the deadline is looked at again even when the child prints
      // nothing.
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      ssize_t n = ::read(out_.get(), buf, sizeof buf);
      // Zero means that the child's output has ended, so waiting longer would bring nothing.
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    return text;
  }

  // Returns only after the child is reaped, when the files it held open are closed, so a test can
  // check for that next.
  void Kill() {
    ::kill(pid_, SIGKILL);
    Wait();
  }

 private:
  void Wait() {
    int status;
    // A signal may interrupt the wait before the child has ended, so it is taken up again.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }

  pid_t pid_ = -1;
  ScopedFd out_;
};

// The installer tells a running product by an open handle on plugins/filemanager.jar,
// found with the open-files tool; the product must really hold it.
TEST(ProductTest, HoldsItsFileManagerPluginOpenWhileItRuns) {
  TempDir dir;
  // The blank in the directory name checks that the product reports and opens such a path
  // correctly.
  fs::create_directories(dir.Path("inst dir/plugins"));
  fs::copy_file(TARVENIX_DEMO_APP_JAR, dir.Path("inst dir/Tarvenix"));
  fs::copy_file(TARVENIX_DEMO_FILEMANAGER_JAR, dir.Path("inst dir/plugins/filemanager.jar"));
  const std::string plugin = dir.Path("inst dir/plugins/filemanager.jar");
  {
    Child product({Java(), "-jar", dir.Path("inst dir/Tarvenix"), "--wait"});
    // The limit of 60 seconds is only an upper bound; reading stops as soon as the line is there.
    std::string out = product.ReadUntil("holding: ", 60);
    EXPECT_NE(out.find("\nholding: " + plugin + "\n"), std::string::npos) << out;
    // lsof exits with 0 when some process has the file open and with 1 when it finds none, which
    // the check after Kill() uses.
    EXPECT_EQ(RunProcess({"lsof", plugin}).exit_code, 0) << "plug-in not held open";
    product.Kill();
  }
  EXPECT_EQ(RunProcess({"lsof", plugin}).exit_code, 1) << "still held after the product ended";
}

// Only the archive is copied, without a plugins directory, so opening the plug-in must fail with
// exit code 2 and name the full path.
TEST(ProductTest, WaitingWithoutItsPluginIsAnError) {
  TempDir dir;
  fs::copy_file(TARVENIX_DEMO_APP_JAR, dir.Path("Tarvenix"));
  auto r = RunProcess({Java(), "-jar", dir.Path("Tarvenix"), "--wait"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("Tarvenix: cannot open " + dir.Path("plugins/filemanager.jar")),
            std::string::npos)
      << r.err;
}

TEST(ProductTest, BridgeSelfInstallationWritesItsMarkerOrFailsOnRequest) {
  TempDir dir;
  // The archive as built, and grown the way the full payload grows it.
  std::string jar = test::ReadFile(TARVENIX_DEMO_BRIDGE_JAR);
  StringSink padded;
  RandomSource rng(2);
  std::string err;
  ASSERT_TRUE(WritePaddedZip(jar, "bridge", "com/brevalon/bridge/catalog/tools.bin", 3 << 20, &rng,
                             &padded, &err))
      << err;
  test::WriteFile(dir.Path("padded/devtools-bridge-1.4.2.jar"), padded.data());

  struct Case {
    std::string jar;
    // No value is the case without a request to fail. An empty string already counts as a request,
    // just like "1".
    std::optional<std::string> fail;
  } cases[] = {
      {TARVENIX_DEMO_BRIDGE_JAR, std::nullopt},
      {dir.Path("padded/devtools-bridge-1.4.2.jar"), std::nullopt},
      {TARVENIX_DEMO_BRIDGE_JAR, ""},
      {TARVENIX_DEMO_BRIDGE_JAR, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jar + (c.fail ? ", asked to fail" : ""));
    // Each case gets a new home directory, so a marker left by an earlier case cannot make a later
    // one pass.
    TempDir home, cwd;
    ProcessOptions options;
    options.cwd = cwd.path();
    options.env["HOME"] = home.path();
    // On Linux Java takes user.home from the user database and not from HOME, so it is set as a
    // property too. Java announces this variable on standard error, which is why the output can be
    // compared exactly while the error text is only searched.
    options.env["JAVA_TOOL_OPTIONS"] = "-Duser.home=" + home.path();
    options.env["TARVENIX_BRIDGE_SELFINSTALL_FAIL"] = c.fail;
    auto r = RunProcess({Java(), "-cp", c.jar, TARVENIX_DEMO_BRIDGE_MAIN_CLASS}, options);
    const std::string marker = home.Path(".tarvenix-bridge/installed");
    if (c.fail) {
      EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
      EXPECT_NE(r.err.find("self-installation refused: TARVENIX_BRIDGE_SELFINSTALL_FAIL is set"),
                std::string::npos)
          << r.err;
      EXPECT_FALSE(fs::exists(marker));
    } else {
      EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
      EXPECT_EQ(r.out, "devtools-bridge 1.4.2 installed: " + marker + "\n");
      // The marker records the archive's path as it was passed on the class path, and the
      // directory the process was started in.
      EXPECT_EQ(test::ReadFile(marker), "devtools-bridge 1.4.2\narchive=" + c.jar +
                                            "\nworking-directory=" + cwd.path() + "\n");
    }
  }
}

}  // namespace
}  // namespace tarvenix
