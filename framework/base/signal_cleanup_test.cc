#include "framework/base/signal_cleanup.h"

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tarvenix {
namespace {

// Runs `body` in a child process and gives its wait status.
template <typename Body>
int InChild(Body body) {
  pid_t pid = ::fork();
  if (pid == 0) std::_Exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// Once deferred, a stop signal is noted instead of ending the process, and
// standard input ends so that a waiting question gives up.
TEST(SignalCleanupTest, DeferredStopsAreNotedNotFatal) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    int status = InChild([sig] {
      SignalCleanup::InstallHandlers();
      SignalCleanup::DeferStops();
      if (SignalCleanup::StopFlag().load()) return 10;
      ::raise(sig);
      ::raise(SIGTERM);  // a second one changes nothing
      if (!SignalCleanup::StopFlag().load() || SignalCleanup::StopSignal() != sig) return 11;
      char byte;
      if (::read(STDIN_FILENO, &byte, 1) != 0) return 12;  // at its end at once
      return 0;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// While a rollback runs nothing stops it, a deferred signal included.
TEST(SignalCleanupTest, StopSignalsAreIgnoredWhileTheScopeLives) {
  int status = InChild([] {
    SignalCleanup::InstallHandlers();
    {
      ScopedIgnoreStopSignals quiet;
      for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::raise(sig);
    }
    return SignalCleanup::StopFlag().load() ? 1 : 0;
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A process whose parent ends is stopped: the parent's end closes the last
// write end of a pipe only once the orphan has gone too.
TEST(SignalCleanupTest, AnOrphanStops) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t parent = ::fork();
  if (parent == 0) {
    ::close(fds[0]);
    if (::fork() == 0) {
      SignalCleanup::StopWithParent();
      ::pause();
      std::_Exit(0);
    }
    // Long enough for the grandchild to ask for the signal, or not.
    ::usleep(200 * 1000);
    std::_Exit(0);
  }
  ::close(fds[1]);
  ::waitpid(parent, nullptr, 0);
  pollfd pfd{fds[0], POLLIN, 0};
  ASSERT_EQ(::poll(&pfd, 1, 10000), 1) << "the orphan still runs";
  char byte;
  EXPECT_EQ(::read(fds[0], &byte, 1), 0);
  ::close(fds[0]);
}

}  // namespace
}  // namespace tarvenix
