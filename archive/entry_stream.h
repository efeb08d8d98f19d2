#ifndef ARCHIVE_ENTRY_STREAM_H_
#define ARCHIVE_ENTRY_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/zip_entry.h"
#include "common/scoped_fd.h"

typedef struct z_stream_s z_stream;

namespace tarvenix {

// The open archive file, shared by a ZipReader and the streams it opens.
struct ZipFileHandle {
  ScopedFd fd;
  std::string path;  // for messages
};

// Forward-only access to one entry's inflated bytes in constant memory
// (stored and deflated entries). The compressed data is read with pread in
// large blocks, so any number of streams of one archive can be open at once,
// on any threads, one thread per stream.
//
// The stream checks itself against the central directory: it never delivers
// more than the entry's uncompressed size, and as soon as the last byte has
// been delivered it checks the CRC-32 and both sizes. Every failure names the
// entry, e.g. "resources/packs/pack-Core: CRC mismatch (installer corrupted?)".
// After a failure the stream stays failed and repeats its message.
class EntryStream {
 public:
  // Made by ZipReader::OpenEntry, which has checked that the entry's
  // compressed bytes, starting at file position `data_start`, lie inside the
  // archive.
  EntryStream(std::shared_ptr<const ZipFileHandle> file, const ZipEntry& entry,
              uint64_t data_start);
  ~EntryStream();
  EntryStream(const EntryStream&) = delete;
  EntryStream& operator=(const EntryStream&) = delete;

  // Reads up to `n` bytes into `buf`. *got is 0 only at the end of the entry,
  // and then the entry has been verified. Returns false on a read, data or
  // verification error (bytes already delivered must then not be trusted).
  bool Read(void* buf, size_t n, size_t* got, std::string* err);

  // Inflates and discards up to `n` bytes; *skipped is less than `n` only at
  // the end of the entry.
  bool Skip(uint64_t n, uint64_t* skipped, std::string* err);

  // Bytes delivered so far, read or skipped.
  uint64_t position() const { return produced_; }
  // The uncompressed size from the central directory.
  uint64_t size() const { return entry_size_; }
  // True once every byte has been delivered and verified.
  bool at_end() const { return state_ == State::kVerified; }
  const std::string& name() const { return name_; }

 private:
  enum class State { kOpen, kVerified, kFailed };

  bool ReadStored(unsigned char* out, size_t n, size_t* got);
  bool ReadDeflated(unsigned char* out, size_t n, size_t* got);
  bool Refill();
  bool FinishDeflated();
  bool Verify();
  bool Fail(std::string message);

  std::shared_ptr<const ZipFileHandle> file_;
  std::string name_;
  uint16_t method_;
  uint32_t expected_crc_;
  uint64_t compressed_size_;
  uint64_t entry_size_;
  uint64_t next_read_;        // file position of the next compressed byte to read
  uint64_t compressed_left_;  // compressed bytes not yet read from the file
  uint64_t produced_ = 0;
  uint32_t crc_ = 0;
  bool stream_ended_ = false;  // the inflater reached the end of the deflate stream
  State state_ = State::kOpen;
  std::string error_;
  std::unique_ptr<z_stream> zs_;  // heap-held: zlib keeps a pointer back to it
  std::vector<unsigned char> in_;
  std::vector<unsigned char> scratch_;  // Skip's discard buffer, made on first use
};

}  // namespace tarvenix

#endif  // ARCHIVE_ENTRY_STREAM_H_
