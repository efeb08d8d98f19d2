#ifndef COMPILER_PACK_STREAM_SOURCE_H_
#define COMPILER_PACK_STREAM_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/deflate_io.h"
#include "common/scoped_fd.h"
#include "compiler/pack_catalogue.h"
#include "compiler/progress_display.h"

namespace tarvenix {

// Yields a pack's stream: the bytes of its stored files one after the other,
// read in large pieces, one file open at a time, so that a pack is never held
// whole. Each file must still have the size that the catalogue records for
// it; a file that shrank or grew since the scan is an error naming it, since
// the catalogue's offsets would no longer match the stream.
class PackStreamSource {
 public:
  // `plan` (and the entries it points to) and `progress` (may be null) must
  // outlive the source.
  PackStreamSource(const PackStreamPlan& plan, ProgressDisplay* progress);

  bool Read(char* buf, size_t capacity, size_t* got, std::string* err);
  // A ByteSource calling Read on this object.
  ByteSource AsByteSource();

 private:
  bool OpenNext(std::string* err);

  const PackStreamPlan& plan_;
  ProgressDisplay* progress_;
  size_t next_ = 0;         // index of the next file to open
  ScopedFd fd_;             // the current file
  uint64_t remaining_ = 0;  // bytes of the current file still to read
};

}  // namespace tarvenix

#endif  // COMPILER_PACK_STREAM_SOURCE_H_
