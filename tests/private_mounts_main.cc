// Runs a program in a private mount namespace (as root) after some mounts
// that only it and its children see:
//   private_mounts [--cover FILE TARGET]... [--noexec-tmpfs DIR]... -- PROGRAM ARGS...
// --cover binds FILE over TARGET (an empty file over a shared library makes
// the dynamic loader fail on it, as on a machine without that library);
// --noexec-tmpfs mounts a fresh tmpfs on DIR from which nothing can be
// executed, as hardened machines mount /tmp.

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "private_mounts: %s: %s\n", what.c_str(), std::strerror(errno));
  return 125;
}

}  // namespace

int main(int argc, char** argv) {
  if (::unshare(CLONE_NEWNS) != 0) return Fail("cannot make a mount namespace");
  // Nothing below may reach the mounts of the rest of the system.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return Fail("cannot make / private");
  }
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--cover") == 0 && i + 2 < argc) {
      if (::mount(argv[i + 1], argv[i + 2], nullptr, MS_BIND, nullptr) != 0) {
        return Fail(std::string("cannot bind ") + argv[i + 1] + " over " + argv[i + 2]);
      }
      i += 2;
    } else if (std::strcmp(argv[i], "--noexec-tmpfs") == 0 && i + 1 < argc) {
      if (::mount("tmpfs", argv[i + 1], "tmpfs", MS_NOEXEC | MS_NOSUID | MS_NODEV, "mode=1777") !=
          0) {
        return Fail(std::string("cannot mount a tmpfs on ") + argv[i + 1]);
      }
      i += 1;
    } else {
      errno = EINVAL;
      return Fail(std::string("unknown argument ") + argv[i]);
    }
  }
  if (i + 1 >= argc) {
    errno = EINVAL;
    return Fail("no program after --");
  }
  ::execvp(argv[i + 1], argv + i + 1);
  return Fail(std::string("cannot run ") + argv[i + 1]);
}
