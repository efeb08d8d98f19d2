/*
 * Reads a file or pipe in chunks into a string and gives up once the contents pass a limit given
 * by the caller.
 */
#include "common/bounded_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/file_util.h"
#include "common/scoped_fd.h"

namespace tarvenix {

bool ReadFileUpTo(const std::string& path, size_t max_bytes, std::string* out, std::string* err) {
  ScopedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    *err = path + ": " + ErrnoText(errno);
    return false;
  }
  out->clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = path + ": " + ErrnoText(errno);
      return false;
    }
    if (n == 0) return true;
    // Subtracting cannot wrap, as out->size() never exceeds max_bytes, whereas adding could
    // overflow near SIZE_MAX. With a limit of 10 and 8 held, 3 more bytes are refused.
    if (static_cast<size_t>(n) > max_bytes - out->size()) {
      out->clear();
      *err = path + ": longer than " + std::to_string(max_bytes) +
             " bytes, more than such a file ever holds";
      return false;
    }
    out->append(buf, static_cast<size_t>(n));
  }
}

}  // namespace tarvenix
