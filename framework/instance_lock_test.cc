/*
 * Checks the single-instance lock on real files in a temporary directory. LockFixture supplies the
 * directory, messages and variables, and CountingPrompt plays the user with a fixed answer. The
 * tests put a file, a link or nothing at the lock path, call Acquire, then compare the outcome,
 * the number of questions and what is left on disk. The signal test does this in a forked child,
 * because the signal has to end a process.
 */
#include "framework/instance_lock.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/test_support.h"
#include "framework/signal_cleanup.h"

namespace tarvenix {
namespace {

// lstat looks at the name itself, so a link counts as existing even when its target does not.
bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Answers every question with a fixed answer and counts them.
class CountingPrompt : public Prompt {
 public:
  explicit CountingPrompt(Answer answer) : answer_(answer) {}
  // The default answer passed in is ignored; the texts are kept so that a test can check them
  // after variables were replaced.
  Answer Confirm(Type, const std::string& t, const std::string& m, Options, Answer) override {
    ++questions;
    title = t;
    message = m;
    return answer_;
  }
  void Message(Type, const std::string&, const std::string&) override {}
  int questions = 0;
  std::string title, message;

 private:
  Answer answer_;
};

struct LockFixture {
  testing::TempDir dir;
  MessageTable messages;
  Variables variables;
  Logger logger;
  LockFixture() {
    messages.Set("installer.lockfile.title", "Installer already running");
    // $APP_NAME stays unexpanded here, since Acquire is what has to replace it.
    messages.Set("installer.lockfile.message", "Another installer of $APP_NAME is running");
    variables.Set("APP_NAME", "Tarvenix");
  }
  std::string path() const { return LockFilePath(dir.path(), "Tarvenix"); }
};

TEST(InstanceLockTest, PathIsInTheTemporaryDirectory) {
  EXPECT_EQ(LockFilePath("/tmp", "Tarvenix"), "/tmp/iz-Tarvenix.tmp");
  // For the root directory LockFilePath drops the "/" before adding its own, which avoids a double
  // slash.
  EXPECT_EQ(LockFilePath("/", "A b"), "/iz-A b.tmp");
}

TEST(InstanceLockTest, MultiInstanceValues) {
  const std::string values[] = {"true", "TRUE", "True", "false", "", "1", "yes"};
  const bool expected[] = {true, true, true, false, false, false, false};
  for (size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(MultiInstanceAllowed(&values[i]), expected[i]) << values[i];
  }
  EXPECT_FALSE(MultiInstanceAllowed(nullptr));
}

TEST(InstanceLockTest, CreatedOwnedAndRemovedOnRelease) {
  LockFixture f;
  CountingPrompt prompt(Prompt::Answer::kNo);
  {
    // The inner scope ends the lock's life before the file is looked for again.
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire(f.path(), prompt, f.messages, f.variables, f.logger),
              InstanceLock::Outcome::kAcquired);
    EXPECT_TRUE(lock.owned());
    EXPECT_TRUE(Exists(f.path()));
    struct stat st;
    ASSERT_EQ(::stat(f.path().c_str(), &st), 0);
    // A usual umask such as 022 clears none of the bits in 0600, so the mode arrives unchanged.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  EXPECT_FALSE(Exists(f.path())) << "the destructor releases the lock";
  EXPECT_EQ(prompt.questions, 0);
}

TEST(InstanceLockTest, AnExistingLockAsksAndIsNeverTakenOver) {
  for (Prompt::Answer answer : {Prompt::Answer::kYes, Prompt::Answer::kNo}) {
    LockFixture f;
    testing::WriteFile(f.path(), "4242\n");
    CountingPrompt prompt(answer);
    {
      // The scope makes the destructor run before the file is read back: Release must leave a file
      // alone when owned_ is false.
      InstanceLock lock;
      EXPECT_EQ(lock.Acquire(f.path(), prompt, f.messages, f.variables, f.logger),
                answer == Prompt::Answer::kYes ? InstanceLock::Outcome::kSharedGoOn
                                               : InstanceLock::Outcome::kDeclined);
      EXPECT_FALSE(lock.owned());
    }
    EXPECT_EQ(prompt.questions, 1);
    EXPECT_EQ(prompt.title, "Installer already running");
    EXPECT_EQ(prompt.message, "Another installer of Tarvenix is running");
    EXPECT_EQ(testing::ReadFile(f.path()), "4242\n") << "the other run's file stays as it was";
  }
}

TEST(InstanceLockTest, APlantedLinkIsNotFollowed) {
  LockFixture f;
  std::string victim = f.dir.Path("victim");
  std::string missing = f.dir.Path("would-be-created");
  testing::WriteFile(victim, "precious");
  // The first target would be opened and overwritten if the link were followed, the second would
  // be created. O_EXCL fails with EEXIST for a link in both cases, so the user is asked.
  for (const std::string& target : {victim, missing}) {
    ASSERT_EQ(::symlink(target.c_str(), f.path().c_str()), 0);
    CountingPrompt prompt(Prompt::Answer::kYes);
    {
      InstanceLock lock;
      EXPECT_EQ(lock.Acquire(f.path(), prompt, f.messages, f.variables, f.logger),
                InstanceLock::Outcome::kSharedGoOn);
      EXPECT_EQ(prompt.questions, 1);
    }
    EXPECT_EQ(testing::ReadFile(victim), "precious");
    EXPECT_FALSE(Exists(missing));
    char buf[4096];
    ssize_t n = ::readlink(f.path().c_str(), buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), target) << "the link stays untouched";
    // The fixture is shared by both rounds, and symlink needs the name to be free again.
    ASSERT_EQ(::unlink(f.path().c_str()), 0);
  }
}

TEST(InstanceLockTest, NoTemporaryDirectoryMeansGoingOnUnlocked) {
  LockFixture f;
  CountingPrompt prompt(Prompt::Answer::kNo);
  InstanceLock lock;
  // The parent directory does not exist, so open fails with ENOENT rather than EEXIST and no
  // question is asked.
  EXPECT_EQ(lock.Acquire(f.dir.Path("missing/iz-Tarvenix.tmp"), prompt, f.messages, f.variables,
                         f.logger),
            InstanceLock::Outcome::kUnlockedGoOn);
  EXPECT_EQ(prompt.questions, 0);
}

// A signal that ends the installer must not leave the lock behind.
TEST(InstanceLockTest, RemovedWhenASignalEndsTheProcess) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    LockFixture f;
    // The child reports through this pipe once Acquire has returned; without it the signal could
    // arrive before there is a lock to remove.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      ::signal(sig, SIG_DFL);
      SignalCleanup::InstallHandlers();
      CountingPrompt prompt(Prompt::Answer::kNo);
      InstanceLock lock;
      bool ok = lock.Acquire(f.path(), prompt, f.messages, f.variables, f.logger) ==
                InstanceLock::Outcome::kAcquired;
      char c = ok ? '1' : '0';
      (void)!::write(ready[1], &c, 1);
      // The child must not leave this block: the InstanceLock destructor would remove the file as
      // well, and the test would no longer show that the signal did it.
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(c, '1');
    EXPECT_TRUE(Exists(f.path()));
    ::kill(pid, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The child has to die of the signal itself, not exit normally after the cleanup, so that its
    // parent sees the true cause.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig;
    EXPECT_FALSE(Exists(f.path())) << "signal " << sig;
  }
}

}  // namespace
}  // namespace tarvenix
