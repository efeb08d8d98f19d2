/*
 * Gathers appended pieces in a buffer and writes them to a newly created file. Opening comes first
 * and finishing last; in between, the first write error is remembered and stops further writing,
 * so callers need to check only the final result.
 */
#include "examples/tarvenix/file_sink.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/file_util.h"

namespace tarvenix {
namespace {
constexpr size_t kBufferSize = 4 << 20;
}  // namespace

bool FileSink::Open(const std::string& path, mode_t mode, uint64_t expected_size,
                    std::string* err) {
  path_ = path;
  // O_EXCL makes this fail if the path already exists, so an existing file is never overwritten.
  fd_.Reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (!fd_.valid()) {
    *err = path + ": " + ErrnoText(errno);
    return false;
  }
  // The umask may have taken bits away; the tree must not depend on it.
  if (::fchmod(fd_.get(), mode) != 0) {
    *err = path + ": " + ErrnoText(errno);
    return false;
  }
  // An expected size of 100 gives a buffer of 4 KiB, and one of 10 MiB a buffer of 4 MiB.
  buf_.resize(static_cast<size_t>(std::clamp<uint64_t>(expected_size, 4096, kBufferSize)));
  return true;
}

void FileSink::Append(std::string_view data) {
  // Counted even after an error, so this is what was handed in and not what reached the disk.
  written_ += data.size();
  if (errno_ != 0) return;
  while (!data.empty()) {
    // Only allowed while the buffer is empty; otherwise these bytes would overtake the ones still
    // waiting in it.
    if (used_ == 0 && data.size() >= buf_.size()) {
      // Large pieces go straight to the file instead of through the buffer.
      if (!WriteAll(fd_.get(), data.data(), data.size())) errno_ = errno;
      return;
    }
    size_t n = std::min(data.size(), buf_.size() - used_);
    std::memcpy(buf_.data() + used_, data.data(), n);
    used_ += n;
    data.remove_prefix(n);
    if (used_ == buf_.size()) Flush();
    if (errno_ != 0) return;
  }
}

void FileSink::Flush() {
  if (used_ > 0 && errno_ == 0 && !WriteAll(fd_.get(), buf_.data(), used_)) errno_ = errno;
  used_ = 0;
}

bool FileSink::Finish(time_t mtime, std::string* err) {
  Flush();
  if (errno_ == 0) {
    struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    // Comes after the last write, which would itself move the modification time.
    if (::futimens(fd_.get(), times) != 0) errno_ = errno;
  }
  // Closes the file even after an earlier error. Releasing the descriptor first keeps its owner
  // from closing it again, and a close error is kept only if nothing failed before.
  if (::close(fd_.Release()) != 0 && errno_ == 0) errno_ = errno;
  if (errno_ != 0) {
    *err = path_ + ": " + ErrnoText(errno_);
    return false;
  }
  return true;
}

}  // namespace tarvenix
