#ifndef ARCHIVE_ZIP_WRITER_H_
#define ARCHIVE_ZIP_WRITER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "archive/deflate_io.h"
#include "archive/deflate_parallel.h"
#include "archive/deflate_stream.h"

namespace tarvenix {

// Writes a ZIP archive (see zip_format.h) sequentially to a file descriptor,
// with these conventions for every entry:
//  - version made by and needed to extract 20, flags 0x0808 (sizes and CRC in
//    a 16-byte data descriptor after the data, zeros in the local header;
//    UTF-8 names), method 8 even for directories and already-compressed data;
//  - a directory entry's name ends in "/" and its data is the empty deflate
//    stream 03 00 (CRC 0, size 0);
//  - no extra fields, except that the first entry, when it is "META-INF/",
//    carries the Java archive marker (header ID 0xCAFE, no data), and the
//    ZIP64 fields below (version 45 for an entry that has them);
//  - no comments, internal and external attributes 0, entries back to back,
//    the central directory right after the last data descriptor, the end
//    record last;
//  - DOS times computed from the given seconds since 1970 in UTC.
//
// The writer appends at the descriptor's current position, so the archive can
// follow a prefix (the launcher) already written there; every stored offset is
// relative to the archive's own first byte. It never seeks, so a pipe works.
// ZIP64 records (see zip_format.h) are written only where a size, offset or
// count does not fit the classic fields, so an archive that fits them has
// exactly the bytes it would have without ZIP64 support. Because the local
// header is written before the data, an entry can pass 4 GiB only when its
// caller said so in advance: `expected_size`, the entry's uncompressed size
// as far as it is known beforehand (0 when small or unknown), gives the entry
// a ZIP64 local header when its deflated bytes might reach 4 GiB. An entry
// begun as small that grows past 4 GiB is an error naming it.
//
// Any failure (including a failed source) leaves the writer failed: later
// calls return false with the same message. An archive is complete only after
// Finish succeeded.
class ZipWriter {
 public:
  // `fd` is not owned and must stay open while the writer is used.
  // `display_name` names the output in messages.
  ZipWriter(int fd, std::string display_name, int level = kDefaultDeflateLevel);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Writes of the archive's bytes go through `write` (all of `size` bytes or
  // false with errno set) instead of straight to the descriptor, so that the
  // caller's file-system layer sees them.
  using WriteFunction = std::function<bool(const void* data, size_t size)>;
  void set_write_function(WriteFunction write) { write_ = std::move(write); }

  // `name` must end in "/".
  bool AddDirectory(const std::string& name, int64_t mtime, std::string* err);

  // Deflates everything `source` yields, streaming in constant memory.
  bool AddFile(const std::string& name, int64_t mtime, const ByteSource& source, std::string* err,
               uint64_t expected_size = 0);
  bool AddBytes(const std::string& name, int64_t mtime, std::string_view data, std::string* err);
  // Deflates on several threads (see DeflateParallel); options.level applies.
  bool AddFileParallel(const std::string& name, int64_t mtime, const ByteSource& source,
                       const ParallelDeflateOptions& options, std::string* err,
                       uint64_t expected_size = 0);

  // Stores data deflated elsewhere: `deflated` is a complete raw deflate
  // stream whose inflated bytes have CRC-32 `crc` and length `size`. The
  // writer trusts these values; a wrong one makes a corrupt archive.
  bool AddPrecompressed(const std::string& name, int64_t mtime, uint32_t crc, uint64_t size,
                        std::string_view deflated, std::string* err);
  // The same in pieces, for streams too large to hold: Begin, any number of
  // Append calls with consecutive parts of the deflate stream, then End. No
  // other entry may be added in between.
  // `expected_size` as for AddFile; the larger of the compressed and the
  // uncompressed size when both are known.
  bool BeginPrecompressed(const std::string& name, int64_t mtime, std::string* err,
                          uint64_t expected_size = 0);
  bool AppendPrecompressed(std::string_view deflated_part, std::string* err);
  bool EndPrecompressed(uint32_t crc, uint64_t size, std::string* err);

  // Writes the central directory and the end record and flushes. The
  // descriptor stays open.
  bool Finish(std::string* err);

  // Bytes of the archive written so far (the prefix not counted).
  uint64_t size() const { return offset_ + buffer_.size(); }
  size_t entry_count() const { return records_.size(); }

 private:
  struct Record {
    std::string name;
    uint32_t crc = 0;
    uint64_t compressed_size = 0;
    uint64_t uncompressed_size = 0;
    uint64_t local_header_offset = 0;
    uint16_t dos_time = 0;
    uint16_t dos_date = 0;
    bool jar_marker = false;
    bool zip64_local = false;  // local header has the ZIP64 extra field
  };

  bool Usable(std::string* err) const;
  bool Fail(std::string message, std::string* err);
  bool StartEntry(const std::string& name, int64_t mtime, bool directory, uint64_t expected_size,
                  std::string* err);
  bool WriteEndRecords(uint64_t directory_offset, std::string* err);
  bool EndEntry(uint32_t crc, uint64_t compressed_size, uint64_t size, std::string* err);
  bool Write(std::string_view data, std::string* err);
  bool Flush(std::string* err);

  bool WriteOut(const void* data, size_t size);

  int fd_;
  WriteFunction write_;  // empty: WriteAll to fd_
  std::string display_name_;
  int level_;
  uint64_t prefix_ = 0;  // file position of the archive's first byte, when seekable
  std::vector<Record> records_;
  std::unordered_set<std::string> names_;
  uint64_t offset_ = 0;  // archive bytes already handed to the descriptor
  std::string buffer_;   // archive bytes not yet written
  bool in_entry_ = false;
  uint64_t entry_written_ = 0;  // compressed bytes of the open entry
  bool finished_ = false;
  std::string error_;
};

}  // namespace tarvenix

#endif  // ARCHIVE_ZIP_WRITER_H_
