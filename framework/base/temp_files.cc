/*
 * Creates files under random names in a directory the caller chooses. CreateUniqueFile() draws a
 * new number for each attempt and lets open() with O_EXCL decide whether the name is free, so
 * nothing can take it between a check and the creation.
 */
#include "framework/base/temp_files.h"

#include <fcntl.h>
#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "common/file_util.h"

namespace tarvenix {

std::string TemporaryDirectory() {
  const char* env = std::getenv("TMPDIR");
  std::string dir = env != nullptr && env[0] == '/' ? env : "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

uint64_t RandomNumber() {
  uint64_t value = 0;
  auto* p = reinterpret_cast<unsigned char*>(&value);
  size_t got = 0;
  // getrandom() may deliver fewer bytes than asked for, so each round fills the rest from offset
  // `got`; an interrupted call is repeated.
  while (got < sizeof value) {
    ssize_t n = ::getrandom(p + got, sizeof value - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Without the kernel's generator the name is only less unpredictable;
      // O_EXCL still keeps the file our own.
      return value ^
             static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    got += static_cast<size_t>(n);
  }
  return value;
}

ScopedFd CreateUniqueFile(const std::string& dir, const std::string& prefix,
                          const std::string& suffix, std::string* path, std::string* err) {
  // Emptying "/" keeps the joined name at "/name" instead of "//name".
  std::string base = dir == "/" ? "" : dir;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = base + "/" + prefix + std::to_string(RandomNumber()) + suffix;
    ScopedFd fd(::open(candidate.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
    if (fd.valid()) {
      *path = candidate;
      return fd;
    }
    // Only a name already taken is worth another number; a missing directory, for one, would fail
    // all 100 attempts alike.
    if (errno != EEXIST) {
      *err = "cannot create " + candidate + ": " + ErrnoText(errno);
      return ScopedFd();
    }
  }
  *err = "cannot create a new file " + prefix + "..." + suffix + " in " + dir;
  return ScopedFd();
}

}  // namespace tarvenix
