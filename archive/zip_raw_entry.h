#ifndef ARCHIVE_ZIP_RAW_ENTRY_H_
#define ARCHIVE_ZIP_RAW_ENTRY_H_

#include <cstdint>
#include <optional>
#include <string>

#include "archive/deflate_io.h"
#include "archive/zip_entry.h"
#include "archive/zip_reader.h"
#include "archive/zip_writer.h"
#include "common/scoped_fd.h"

namespace tarvenix {

// An entry's data as stored, still compressed: for copying entries from one
// archive into another without inflating and deflating them again.
class ZipRawEntryReader {
 public:
  // Opens the file of `archive` a second time, by its path (an archive opened
  // from a descriptor has none and fails here).
  static std::optional<ZipRawEntryReader> Open(const ZipReader& archive, std::string* err);

  // Passes the entry's compressed bytes to `sink` in consecutive parts. The
  // local header must name the entry and the data must lie inside the file;
  // errors name the entry. Nothing is inflated, so a damaged entry is copied
  // as it is and found out by whoever inflates it against its CRC.
  bool Read(const ZipEntry& entry, const ByteSink& sink, std::string* err) const;

 private:
  ZipRawEntryReader(ScopedFd fd, uint64_t archive_start, uint64_t file_size)
      : fd_(std::move(fd)), archive_start_(archive_start), file_size_(file_size) {}

  ScopedFd fd_;
  uint64_t archive_start_ = 0;
  uint64_t file_size_ = 0;
};

// Copies `entry` of `archive` into `writer` as `name` with the entry's own
// time: a directory entry as a directory, a deflated entry byte for byte with
// its CRC and sizes, a stored one deflated afresh.
bool CopyZipEntry(const ZipReader& archive, const ZipRawEntryReader& raw, const ZipEntry& entry,
                  const std::string& name, ZipWriter* writer, std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_ZIP_RAW_ENTRY_H_
