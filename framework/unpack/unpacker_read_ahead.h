#ifndef FRAMEWORK_UNPACK_UNPACKER_READ_AHEAD_H_
#define FRAMEWORK_UNPACK_UNPACKER_READ_AHEAD_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archive/deflate_io.h"
#include "archive/pack_stream_reader.h"

namespace tarvenix {

// A pack stream read on a thread of its own, a few large buffers ahead of the
// unpacker, so that inflating and checking the stream overlaps with writing
// the files. The thread only turns the stream into bytes, in stream order;
// everything the unpacker does with them (files, events, questions) stays on
// the unpacker's thread, in the same order as without it.
//
// The reading side behaves like PackStreamReader: CopyFile hands the bytes to
// its sink in chunks of at most kPackCopyChunkSize and checks `cancel` before
// each one ("Copy operation cancelled"); a stream that ends inside a file
// gives "Unexpected end of stream (installer corrupted?)", a short skip
// "Expected to skip: N in stream but skipped: M"; an error of the stream
// itself (a CRC mismatch, say) comes after the bytes that preceded it.
//
// At most kReadAheadBuffers x kReadAheadBufferSize bytes are held.
class PackReadAhead {
 public:
  static constexpr size_t kReadAheadBuffers = 4;
  static constexpr size_t kReadAheadBufferSize = 1 << 20;

  // Starts reading `reader`'s stream, `stream_size` bytes in all. `cancel`
  // may be null.
  PackReadAhead(std::unique_ptr<PackStreamReader> reader, uint64_t stream_size,
                const std::atomic<bool>* cancel);
  // Stops the thread, wherever it is.
  ~PackReadAhead();
  PackReadAhead(const PackReadAhead&) = delete;
  PackReadAhead& operator=(const PackReadAhead&) = delete;

  bool CopyFile(uint64_t length, const ByteSink& sink, std::string* err);
  bool SkipFile(uint64_t size, std::string* err);
  // Reads what is left of the stream, so that its end, and with it the CRC,
  // has been checked.
  bool Finish(std::string* err);

  // Bytes of the stream consumed so far.
  uint64_t position() const { return position_; }
  // Whether the last failure was a cancellation.
  bool cancelled() const { return cancelled_; }

 private:
  struct Buffer {
    std::vector<char> bytes;
    size_t used = 0;
  };

  void Produce();
  // The next bytes of the stream: up to `max` of them at *data, or none at
  // the end (then *err set when the stream failed).
  bool Next(size_t max, const char** data, size_t* got, std::string* err);

  std::unique_ptr<PackStreamReader> reader_;
  const uint64_t stream_size_;
  const std::atomic<bool>* cancel_;
  uint64_t position_ = 0;
  bool cancelled_ = false;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Buffer>> full_;  // produced, in stream order
  std::vector<std::unique_ptr<Buffer>> free_;
  bool done_ = false;    // the producer has handed over everything it will
  bool failed_ = false;  // ... and ended with error_
  bool stop_ = false;    // the consumer is gone
  std::string error_;

  std::unique_ptr<Buffer> current_;  // being consumed
  size_t offset_ = 0;                // in current_
  std::thread thread_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_UNPACK_UNPACKER_READ_AHEAD_H_
