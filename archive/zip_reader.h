#ifndef ARCHIVE_ZIP_READER_H_
#define ARCHIVE_ZIP_READER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/entry_stream.h"
#include "archive/zip_entry.h"
#include "common/scoped_fd.h"

namespace tarvenix {

// Read access to a ZIP archive that may sit behind a prefix (see zip_format.h
// for the layout and the archive-start rule), ZIP64 records included.
// Multi-disk and encrypted archives are refused. Entries are listed in
// central-directory order and looked up by their full name; with duplicate
// names the first one wins.
//
// A ZipReader is immutable once opened and safe to use from several threads.
// Its entry streams share the file descriptor through pread and keep it open,
// so they may outlive the reader.
class ZipReader {
 public:
  // Opens the archive at `path`. Errors name the file.
  static std::optional<ZipReader> Open(const std::string& path, std::string* err);
  // Same for an already open descriptor (a memfd, for instance); `display_name`
  // names it in error messages.
  static std::optional<ZipReader> OpenFd(ScopedFd fd, std::string display_name, std::string* err);

  ZipReader(ZipReader&&) = default;
  ZipReader& operator=(ZipReader&&) = default;

  const std::string& path() const;
  // Position of the archive's first byte in the file: the length of the prefix.
  uint64_t archive_start() const { return archive_start_; }
  // The entries in central-directory order.
  const std::vector<ZipEntry>& entries() const { return entries_; }
  // The entry named exactly `name`, or nullptr.
  const ZipEntry* Find(const std::string& name) const;

  // A stream of the entry's inflated bytes. REQUIRES: `entry` is one of
  // entries(). Null on error (bad local header, data outside the archive,
  // unsupported method); *err names the entry.
  std::unique_ptr<EntryStream> OpenEntry(const ZipEntry& entry, std::string* err) const;

  // Reads the whole entry into *out, checking its CRC and sizes. Fails without
  // reading when the entry is larger than `max_size` bytes.
  bool ReadToString(const ZipEntry& entry, size_t max_size, std::string* out,
                    std::string* err) const;

 private:
  ZipReader() = default;
  // Finds the end records, locates the central directory and reads it.
  bool Load(std::string* err);
  // Reads the `entry_count` entries of the central directory at
  // directory_start_, which must hold exactly them.
  bool ReadCentralDirectory(uint64_t entry_count, uint64_t directory_size,
                            uint64_t directory_offset, std::string* err);

  std::shared_ptr<const ZipFileHandle> file_;
  uint64_t archive_start_ = 0;
  uint64_t directory_start_ = 0;  // file position of the central directory
  std::vector<ZipEntry> entries_;
  std::unordered_map<std::string, size_t> by_name_;
};

}  // namespace tarvenix

#endif  // ARCHIVE_ZIP_READER_H_
