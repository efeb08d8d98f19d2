/*
 * Forks the installed program with its standard output on a pipe and blocks until it prints its
 * "holding: " marker, so the caller can rely on the program having got that far. The destructor
 * kills and reaps the child, also after a Start that failed once the fork had succeeded.
 */
#include "tests/running_product.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "common/scoped_fd.h"

namespace tarvenix {

bool RunningProduct::Start(const std::string& dir, const std::string& home) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    int null_fd = ::open("/dev/null", O_WRONLY);
    if (null_fd >= 0) ::dup2(null_fd, STDERR_FILENO);  // the runtime's option notice
    ::setenv("JAVA_TOOL_OPTIONS", ("-Duser.home=" + home).c_str(), 1);
    std::string java = dir + "/jre/bin/java", product = dir + "/Tarvenix";
    ::execl(java.c_str(), java.c_str(), "-jar", product.c_str(), "--wait", nullptr);
    ::_exit(127);
  }
  ::close(fds[1]);
  ScopedFd out(fds[0]);
  std::string seen;
  char buf[256];
  // The marker may arrive split over two reads, so the search covers everything seen so far.
  while (seen.find("holding: ") == std::string::npos) {
    ssize_t n = ::read(out.get(), buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
  }
  return true;
}

RunningProduct::~RunningProduct() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

}  // namespace tarvenix
