#ifndef EXAMPLES_TARVENIX_FILE_SINK_H_
#define EXAMPLES_TARVENIX_FILE_SINK_H_

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "common/scoped_fd.h"
#include "examples/tarvenix/byte_sink.h"

namespace tarvenix {

// A new file written through a large buffer. The first write error is kept and
// reported by Finish(); later appends are then ignored.
class FileSink : public ByteSink {
 public:
  FileSink() = default;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  // Creates `path` (it must not exist yet) with permission bits `mode`. `expected_size`
  // only bounds the buffer, so that small files don't pay for a large one.
  bool Open(const std::string& path, mode_t mode, uint64_t expected_size, std::string* err);

  void Append(std::string_view data) override;

  // Bytes accepted so far.
  uint64_t written() const { return written_; }

  // Flushes, sets the modification and access times to `mtime` (seconds since
  // 1970-01-01 UTC) and closes the file.
  bool Finish(time_t mtime, std::string* err);

 private:
  void Flush();

  std::string path_;
  ScopedFd fd_;
  std::vector<char> buf_;
  size_t used_ = 0;
  uint64_t written_ = 0;
  int errno_ = 0;
};

}  // namespace tarvenix

#endif  // EXAMPLES_TARVENIX_FILE_SINK_H_
