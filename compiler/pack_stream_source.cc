/*
 * Reads the stored files of a plan as one run of bytes and holds each to its scanned size. Read
 * opens the next file when none is open, copies until remaining_ is zero, then probes for a
 * surplus byte before it closes the file and moves on. OpenNext advances next_, so the open file
 * is the one at next_ - 1.
 */
#include "compiler/pack_stream_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/file_util.h"

namespace tarvenix {

PackStreamSource::PackStreamSource(const PackStreamPlan& plan, ProgressDisplay* progress)
    : plan_(plan), progress_(progress) {}

ByteSource PackStreamSource::AsByteSource() {
  // The function holds a pointer to this object, which must outlive it and stay in place.
  return [this](char* buf, size_t capacity, size_t* got, std::string* err) {
    return Read(buf, capacity, got, err);
  };
}

bool PackStreamSource::OpenNext(std::string* err) {
  const PackEntry& entry = *plan_.stored[next_];
  fd_.Reset(::open(entry.source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd_.valid()) {
    *err = entry.source + ": " + ErrnoText(errno);
    return false;
  }
  ::posix_fadvise(fd_.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  remaining_ = entry.size;
  ++next_;
  return true;
}

bool PackStreamSource::Read(char* buf, size_t capacity, size_t* got, std::string* err) {
  *got = 0;
  while (*got < capacity) {
    if (!fd_.valid()) {
      // The end of the stream is a success with fewer bytes than asked for, and with zero bytes on
      // later calls.
      if (next_ == plan_.stored.size()) break;
      if (!OpenNext(err)) return false;
    }
    const PackEntry& entry = *plan_.stored[next_ - 1];
    // An empty file comes here straight after opening. If a file's last byte fills the buffer, the
    // probe waits for the next call, so the last file is fully checked only when the caller reads
    // on until it gets zero bytes.
    if (remaining_ == 0) {
      // The file must end exactly where the scan said it would.
      char extra;
      ssize_t n = ::read(fd_.get(), &extra, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *err = entry.source + ": " + ErrnoText(errno);
        return false;
      }
      if (n > 0) {
        *err = entry.source + ": grew while the installer was being built (scanned at " +
               std::to_string(entry.size) + " bytes)";
        return false;
      }
      fd_.Reset();
      continue;
    }
    size_t want = capacity - *got;
    if (want > remaining_) want = static_cast<size_t>(remaining_);
    ssize_t n = ::read(fd_.get(), buf + *got, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = entry.source + ": " + ErrnoText(errno);
      return false;
    }
    if (n == 0) {
      *err = entry.source + ": shrank while the installer was being built (scanned at " +
             std::to_string(entry.size) + " bytes, ended after " +
             std::to_string(entry.size - remaining_) + ")";
      return false;
    }
    *got += static_cast<size_t>(n);
    remaining_ -= static_cast<uint64_t>(n);
    if (progress_) progress_->AddBytes(static_cast<uint64_t>(n));
  }
  return true;
}

}  // namespace tarvenix
