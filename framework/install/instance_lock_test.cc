/*
 * Runs InstanceLock against lock files that are absent, stale, held or replaced by a link, and
 * compares the outcome, the questions asked and what is left on disk. An flock belongs to an open
 * file description, so a second descriptor in this process can play another run; children are
 * forked only where the way a process ends matters. Such a child tries the lock, reports one byte
 * through a pipe and pauses until the parent's signal ends it, so the parent never acts before the
 * lock has been tried.
 */
#include "framework/install/instance_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/scoped_fd.h"
#include "common/test_support.h"
#include "framework/base/signal_cleanup.h"

namespace tarvenix {
namespace {

using test::Exists;

// Answers every question with a fixed answer and counts them.
class CountingPrompt : public Prompt {
 public:
  explicit CountingPrompt(Answer answer) : answer_(answer) {}
  // Ignores the default answer it is offered, and keeps the texts so that a test can see them with
  // the variables filled in.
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

// Tests declare their locks after the fixture, so a lock lets go of its file before the directory
// object is destroyed.
struct LockFixture {
  test::TempDir dir;
  MessageTable messages;
  Variables variables;
  Logger logger;
  LockFixture() {
    messages.Set("installer.lockfile.title", "Installer already running");
    messages.Set("installer.lockfile.message", "Another installer of $APP_NAME is running");
    variables.Set("APP_NAME", "Tarvenix");
  }
  std::string path() const { return LockFilePath(dir.path(), "Tarvenix"); }
};

// Another run holding the lock file at `path`, written as `content`: an
// advisory lock on an open file description of its own, which conflicts with
// any other description, in this process too.
ScopedFd HoldLock(const std::string& path, const std::string& content) {
  // The content goes in before the lock is taken, as a contender reads the holder's role from it
  // as soon as it finds the lock held.
  test::WriteFile(path, content);
  ScopedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  EXPECT_TRUE(fd.valid());
  EXPECT_EQ(::flock(fd.get(), LOCK_EX | LOCK_NB), 0);
  // The lock lasts as long as this descriptor, so the caller has to keep it.
  return fd;
}

TEST(InstanceLockTest, PathIsInTheTemporaryDirectory) {
  EXPECT_EQ(LockFilePath("/tmp", "Tarvenix"), "/tmp/iz-Tarvenix.tmp");
  // The root directory must not give a doubled slash, and a space in the name is kept.
  EXPECT_EQ(LockFilePath("/", "A b"), "/iz-A b.tmp");
}

TEST(InstanceLockTest, MultiInstanceValues) {
  // Only the word "true" counts, in any case; other usual ways of saying yes do not.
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
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire(f.path(), &prompt, f.messages, f.variables, f.logger),
              InstanceLock::Outcome::kAcquired);
    EXPECT_TRUE(lock.owned());
    EXPECT_TRUE(Exists(f.path()));
    struct stat st;
    ASSERT_EQ(::stat(f.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "other accounts must see the lock";
    // The exact content matters: a contender looks for the role word in it.
    EXPECT_EQ(test::ReadFile(f.path()), std::to_string(::getpid()) + " installer\n");
  }
  EXPECT_FALSE(Exists(f.path())) << "the destructor releases the lock";
  EXPECT_EQ(prompt.questions, 0);
}

// Only a live holder counts. A file nobody holds (left by a killed run, or
// planted) is taken over without a question; a live installer is asked about
// when someone can answer, and ends a run that nobody answers for; a live
// uninstaller is never shared.
TEST(InstanceLockTest, OnlyALiveHolderKeepsTheLock) {
  // kNone still puts a file in place, but one that nobody has locked.
  enum class Holder { kNone, kInstaller, kUninstaller };
  using Outcome = InstanceLock::Outcome;
  struct Case {
    const char* label;
    Holder holder;
    // When false, Acquire gets a null prompt and `answer` is never used. The unattended rows with
    // a live holder say kYes to show that it has no effect.
    bool someone_answers;
    Prompt::Answer answer;
    Outcome outcome;
    int questions;
  };
  const Case cases[] = {
      {"stale, console", Holder::kNone, true, Prompt::Answer::kNo, Outcome::kAcquired, 0},
      {"stale, unattended", Holder::kNone, false, Prompt::Answer::kNo, Outcome::kAcquired, 0},
      {"installer, yes", Holder::kInstaller, true, Prompt::Answer::kYes, Outcome::kSharedGoOn, 1},
      {"installer, no", Holder::kInstaller, true, Prompt::Answer::kNo, Outcome::kDeclined, 1},
      {"installer, unattended", Holder::kInstaller, false, Prompt::Answer::kYes, Outcome::kHeld, 0},
      {"uninstaller, console", Holder::kUninstaller, true, Prompt::Answer::kYes, Outcome::kHeld, 0},
      {"uninstaller, unattended", Holder::kUninstaller, false, Prompt::Answer::kYes, Outcome::kHeld,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LockFixture f;
    // The process number is made up and need not exist: whether a holder lives is told by the
    // flock alone, and the text only gives its role.
    const std::string other =
        c.holder == Holder::kUninstaller ? "4242 uninstaller\n" : "4242 installer\n";
    // Declared outside the lock's scope, so that the other run still holds the file while the lock
    // under test is released.
    ScopedFd held;
    if (c.holder == Holder::kNone) {
      test::WriteFile(f.path(), "4242\n");
    } else {
      held = HoldLock(f.path(), other);
    }
    CountingPrompt prompt(c.answer);
    {
      InstanceLock lock;
      EXPECT_EQ(lock.Acquire(f.path(), c.someone_answers ? &prompt : nullptr, f.messages,
                             f.variables, f.logger),
                c.outcome);
      // Going on beside another installer is not owning the lock: kSharedGoOn leaves owned()
      // false.
      EXPECT_EQ(lock.owned(), c.outcome == Outcome::kAcquired);
      if (c.holder == Holder::kNone) {
        // The stale file was removed and made anew, so "4242" has given way to this process.
        EXPECT_EQ(test::ReadFile(f.path()), std::to_string(::getpid()) + " installer\n")
            << "the stale file names its new holder";
      } else {
        EXPECT_THAT(lock.HeldMessage("Tarvenix", LockRole::kInstaller),
                    ::testing::StartsWith(c.holder == Holder::kUninstaller
                                              ? "The uninstaller of Tarvenix is running"
                                              : "Another installer of Tarvenix is running"));
      }
    }
    EXPECT_EQ(prompt.questions, c.questions);
    if (c.questions > 0) {
      EXPECT_EQ(prompt.title, "Installer already running");
      EXPECT_EQ(prompt.message, "Another installer of Tarvenix is running");
    }
    if (c.holder == Holder::kNone) {
      EXPECT_FALSE(Exists(f.path())) << "taken over, then released";
    } else {
      // Neither the attempt nor the release may write to or remove a file that another run holds.
      EXPECT_EQ(test::ReadFile(f.path()), other) << "the holder's file stays as it was";
    }
  }
}

// kill -9 leaves the file behind but nothing held: the next run takes it over
// without a word, and an uninstaller that holds it keeps an installer out.
TEST(InstanceLockTest, AKilledHolderHoldsNothing) {
  for (LockRole role : {LockRole::kInstaller, LockRole::kUninstaller}) {
    LockFixture f;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      // Never destroyed, since the child does not leave the loop below. Leaving it would also run
      // the child's copy of the fixture's destructor and the rest of the test.
      InstanceLock lock;
      char c =
          lock.TryAcquire(f.path(), role, f.logger) == InstanceLock::Outcome::kAcquired ? '1' : '0';
      (void)!::write(ready[1], &c, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    // Blocks until the child has tried the lock. The parent has closed its own write end, so a
    // child that dies early gives 0 bytes here and not a hang.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(c, '1');

    CountingPrompt prompt(Prompt::Answer::kYes);
    InstanceLock contender;
    // The prompt would say yes both times, but it is only asked about an installer; an uninstaller
    // gives kHeld at once.
    EXPECT_EQ(contender.Acquire(f.path(), &prompt, f.messages, f.variables, f.logger),
              role == LockRole::kInstaller ? InstanceLock::Outcome::kSharedGoOn
                                           : InstanceLock::Outcome::kHeld);
    EXPECT_EQ(contender.holder(), role);

    ::kill(pid, SIGKILL);
    int status = 0;
    // The kernel drops the lock as the process ends, so waiting here keeps the next attempt from
    // racing with the kill.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(Exists(f.path())) << "kill -9 leaves the file";
    // The first attempt may have asked a question; only those of the second one count below.
    prompt.questions = 0;
    EXPECT_EQ(contender.Acquire(f.path(), &prompt, f.messages, f.variables, f.logger),
              InstanceLock::Outcome::kAcquired);
    EXPECT_EQ(prompt.questions, 0);
  }
}

TEST(InstanceLockTest, APlantedLinkIsNotFollowed) {
  LockFixture f;
  std::string victim = f.dir.Path("victim");
  std::string missing = f.dir.Path("would-be-created");
  test::WriteFile(victim, "precious");
  // The existing target would show a write through the link, the missing one a file created
  // through it.
  for (const std::string& target : {victim, missing}) {
    ASSERT_EQ(::symlink(target.c_str(), f.path().c_str()), 0);
    CountingPrompt prompt(Prompt::Answer::kYes);
    {
      InstanceLock lock;
      // O_EXCL finds the name taken, and the second open refuses the link because of O_NOFOLLOW,
      // which makes the file unusable as a lock.
      EXPECT_EQ(lock.Acquire(f.path(), &prompt, f.messages, f.variables, f.logger),
                InstanceLock::Outcome::kUnlockedGoOn);
      EXPECT_EQ(prompt.questions, 0) << "a link holds no lock";
    }
    EXPECT_EQ(test::ReadFile(victim), "precious");
    EXPECT_FALSE(Exists(missing));
    char buf[4096];
    ssize_t n = ::readlink(f.path().c_str(), buf, sizeof buf);
    // readlink does not end the text with a null, so the length has to come from its result.
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), target) << "the link stays untouched";
    // Frees the name, as the next symlink call would fail on an existing one.
    ASSERT_EQ(::unlink(f.path().c_str()), 0);
  }
}

TEST(InstanceLockTest, NoTemporaryDirectoryMeansGoingOnUnlocked) {
  LockFixture f;
  CountingPrompt prompt(Prompt::Answer::kNo);
  InstanceLock lock;
  // Here open fails with ENOENT on creation, not EEXIST, so there is no second open and no further
  // round.
  EXPECT_EQ(lock.Acquire(f.dir.Path("missing/iz-Tarvenix.tmp"), &prompt, f.messages, f.variables,
                         f.logger),
            InstanceLock::Outcome::kUnlockedGoOn);
  EXPECT_EQ(prompt.questions, 0);
}

// A signal that ends the installer must not leave the lock behind.
TEST(InstanceLockTest, RemovedWhenASignalEndsTheProcess) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    LockFixture f;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      ::signal(sig, SIG_DFL);
      // The signal was put back to its default just before, because a process inherits ignored
      // signals from whatever started it.
      SignalCleanup::InstallHandlers();
      CountingPrompt prompt(Prompt::Answer::kNo);
      InstanceLock lock;
      bool ok = lock.Acquire(f.path(), &prompt, f.messages, f.variables, f.logger) ==
                InstanceLock::Outcome::kAcquired;
      char c = ok ? '1' : '0';
      (void)!::write(ready[1], &c, 1);
      // The lock's destructor never runs here, so only the signal handling can remove the file.
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(c, '1');
    // Without this, the absence checked at the end could mean that the file was never made.
    EXPECT_TRUE(Exists(f.path()));
    ::kill(pid, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The process must still die of the signal itself, and not exit normally after the removal, so
    // that its parent can see the cause.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig;
    EXPECT_FALSE(Exists(f.path())) << "signal " << sig;
  }
}

}  // namespace
}  // namespace tarvenix
