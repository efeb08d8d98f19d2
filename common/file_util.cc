/*
 * Reads, writes and copies whole files by direct system calls and turns a failure into a false
 * result with a message. WriteAll is the loop beneath all the writing here; it reports through
 * errno, so callers must build their message before another call changes it.
 */
#include "common/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/bounded_read.h"
#include "common/scoped_fd.h"

namespace tarvenix {

std::string ErrnoText(int errnum) { return std::strerror(errnum); }

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadFileToString(const std::string& path, std::string* out, std::string* err) {
  // SIZE_MAX lifts the limit, leaving only the read loop.
  return ReadFileUpTo(path, SIZE_MAX, out, err);
}

bool WriteStringToFile(const std::string& path, std::string_view data, std::string* err, int mode) {
  // O_TRUNC empties an existing file at once, so a later failure leaves it partly written;
  // ReplaceFile keeps the old contents instead.
  ScopedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
  if (!fd.valid()) {
    *err = path + ": " + ErrnoText(errno);
    return false;
  }
  if (!WriteAll(fd.get(), data.data(), data.size())) {
    *err = path + ": " + ErrnoText(errno);
    return false;
  }
  // Some file systems report a failed write only at close.
  if (::close(fd.Release()) != 0) {
    *err = path + ": " + ErrnoText(errno);
    return false;
  }
  return true;
}

bool CopyFileToFd(const std::string& path, const std::string& in_label, int out_fd,
                  const std::string& out_label, std::string* err, uint64_t* copied) {
  ScopedFd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) {
    *err = in_label + ": " + ErrnoText(errno);
    return false;
  }
  std::string buf(1 << 20, '\0');
  for (;;) {
    ssize_t n = ::read(in.get(), buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *err = in_label + ": " + ErrnoText(errno);
      return false;
    }
    if (n == 0) return true;
    if (!WriteAll(out_fd, buf.data(), static_cast<size_t>(n))) {
      *err = out_label + ": " + ErrnoText(errno);
      return false;
    }
    // Added once a chunk is fully written, so after a failure a partly written chunk is not
    // included. The caller must set the starting value.
    if (copied != nullptr) *copied += static_cast<uint64_t>(n);
  }
}

void PrintErrorLine(const std::string& line) {
  // Joined first so that the line and its end go out in one write call.
  std::string text = line + "\n";
  (void)WriteAll(STDERR_FILENO, text.data(), text.size());
}

}  // namespace tarvenix
