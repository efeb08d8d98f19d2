/*
 * Runs real programs through RealProcessRunner and checks the Result: arguments, exit codes, both
 * streams, start errors, working directory, descriptors and the no-wait mode. Where a script is
 * needed, the test names the shell itself in argv, so a shell at work is the program under test
 * and not something the runner put in between.
 */
#include "framework/base/real_process_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/scoped_fd.h"
#include "common/test_support.h"

namespace tarvenix {
namespace {

// `wait` keeps its default of true, without which the runner would not capture.
ProcessRunner::Options Capture() {
  ProcessRunner::Options o;
  o.capture_output = true;
  return o;
}

TEST(RealProcessRunnerTest, ArgumentsReachTheProgramUntouched) {
  RealProcessRunner runner;
  // No shell: blanks, quotes, dollars and globs are plain characters.
  std::vector<std::string> args = {"a b", "", "$HOME", "*", "'q'", "semi;colon", "new\nline"};
  // The "sh" after the script becomes $0, so the arguments start at $1 and "$@" holds exactly
  // them; without it "a b" would be lost to $0. The brackets make the empty argument visible as
  // "[]".
  std::vector<std::string> argv = {"/bin/sh", "-c",
                                   "for a in \"$@\"; do printf '[%s]' \"$a\"; done", "sh"};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessRunner::Result r = runner.Run(argv, Capture());
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "[a b][][$HOME][*]['q'][semi;colon][new\nline]");
}

TEST(RealProcessRunnerTest, ExitStatusesAndSignals) {
  struct Case {
    std::string script;
    int exit_code;
  };
  // The last two scripts make the shell signal itself: SIGTERM is 15, giving 128 + 15 = 143, and
  // SIGKILL is 9, giving 137.
  const Case cases[] = {{"exit 0", 0},
                        {"exit 3", 3},
                        {"exit 255", 255},
                        {"kill -TERM $$", 143},
                        {"kill -KILL $$", 137}};
  RealProcessRunner runner;
  for (const Case& c : cases) {
    ProcessRunner::Result r = runner.Run({"/bin/sh", "-c", c.script}, Capture());
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.exit_code, c.exit_code) << c.script;
  }
}

TEST(RealProcessRunnerTest, CapturesBothStreamsEvenWhenLarge) {
  RealProcessRunner runner;
  // More than a pipe holds on each stream: reading one after the other would
  // stall the child.
  ProcessRunner::Result r =
      runner.Run({"/bin/sh", "-c",
                  "head -c 300000 /dev/zero | tr '\\0' o; head -c 300000 /dev/zero | "
                  "tr '\\0' e >&2; echo done"},
                 Capture());
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_code, 0);
  // "done" is written only after the standard error part has finished, so finding it shows the
  // child got past both large writes.
  EXPECT_EQ(r.out, std::string(300000, 'o') + "done\n");
  EXPECT_EQ(r.err, std::string(300000, 'e'));
}

TEST(RealProcessRunnerTest, ProgramsThatCannotStartSayWhy) {
  test::TempDir dir;
  test::WriteFile(dir.Path("not-executable"), "#!/bin/sh\n", 0644);
  struct Case {
    std::vector<std::string> argv;
    std::string cwd;
    std::string error_part;
  };
  // Each case fails for one reason of its own. /bin/true can run, so there the missing working
  // directory alone is at fault and the error has to name it.
  const Case cases[] = {
      {{dir.Path("missing")}, "", "No such file or directory"},
      {{"no-such-program-anywhere"}, "", "No such file or directory"},
      {{dir.Path("not-executable")}, "", "Permission denied"},
      {{"/bin/true"}, dir.Path("no-such-dir"), "no-such-dir"},
      {{""}, "", "no program to run"},
  };
  RealProcessRunner runner;
  for (const Case& c : cases) {
    ProcessRunner::Options o = Capture();
    o.cwd = c.cwd;
    ProcessRunner::Result r = runner.Run(c.argv, o);
    EXPECT_FALSE(r.started) << c.argv[0];
    EXPECT_THAT(r.error, ::testing::HasSubstr(c.error_part)) << c.argv[0];
  }
  // Tested apart from the table, whose messages read argv[0] and so need at least one element.
  EXPECT_EQ(runner.Run({}, Capture()).error, "no program to run");
}

TEST(RealProcessRunnerTest, WorkingDirectoryPathLookupAndNoLeakedDescriptors) {
  test::TempDir dir;
  // A descriptor without close-on-exec, as a careless library would leave
  // it, at a number nothing else takes.
  ScopedFd opened(::open("/dev/null", O_RDONLY));
  ASSERT_TRUE(opened.valid());
  // F_DUPFD takes the lowest free number from 57 up and leaves close-on-exec off on the copy. The
  // script looks for 57 itself, hence the exact check below.
  ScopedFd leaked(::fcntl(opened.get(), F_DUPFD, 57));
  ASSERT_EQ(leaked.get(), 57);
  ProcessRunner::Options o = Capture();
  o.cwd = dir.path();
  RealProcessRunner runner;
  // "sh" has no slash, so starting it depends on the PATH lookup.
  ProcessRunner::Result r = runner.Run(
      {"sh", "-c", "pwd; if [ -e /proc/self/fd/57 ]; then echo leaked; else echo closed; fi"}, o);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.out, dir.path() + "\nclosed\n");
}

TEST(RealProcessRunnerTest, NoWaitReturnsAtOnce) {
  test::TempDir dir;
  std::string mark = dir.Path("mark");
  RealProcessRunner runner;
  ProcessRunner::Options o;
  o.wait = false;
  auto begin = std::chrono::steady_clock::now();
  ProcessRunner::Result r = runner.Run({"/bin/sh", "-c", "sleep 1; echo > \"$0\"", mark}, o);
  // The script sleeps for a full second, so a call that waited for it could not come in under 900
  // ms.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(900));
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_code, 0);
  struct stat st;
  // Polls for up to 100 * 50 ms = 5 s, as the file appears only after the script's sleep.
  for (int i = 0; i < 100 && ::stat(mark.c_str(), &st) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(::stat(mark.c_str(), &st), 0) << "the program ran to its end";
}

}  // namespace
}  // namespace tarvenix
