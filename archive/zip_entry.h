#ifndef ARCHIVE_ZIP_ENTRY_H_
#define ARCHIVE_ZIP_ENTRY_H_

#include <cstdint>
#include <string>

namespace tarvenix {

// One central-directory entry as stored. Offsets are those written in the
// archive, relative to the archive's own start.
struct ZipEntry {
  std::string name;
  uint16_t version_made_by = 0;
  uint16_t version_needed = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t dos_time = 0;
  uint16_t dos_date = 0;
  uint32_t crc32 = 0;
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;
  uint64_t local_header_offset = 0;
  uint16_t extra_length = 0;  // of the central-directory extra field

  bool is_directory() const { return !name.empty() && name.back() == '/'; }
};

}  // namespace tarvenix

#endif  // ARCHIVE_ZIP_ENTRY_H_
