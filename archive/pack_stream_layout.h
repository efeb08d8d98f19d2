#ifndef ARCHIVE_PACK_STREAM_LAYOUT_H_
#define ARCHIVE_PACK_STREAM_LAYOUT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace tarvenix {

// A pack's stream (the inflated entry "resources/packs/pack-" + pack name) is
// exactly the bytes of the pack's stored files, concatenated in catalogue
// order with nothing between or around them. Directories and linked files
// (whose bytes live in another pack's stream) contribute nothing.

enum class PackRecordKind { kDirectory, kStoredFile, kLinkedFile };

struct PackLayoutRecord {
  PackRecordKind kind = PackRecordKind::kStoredFile;
  uint64_t size = 0;  // bytes in the stream; only stored files count
};

struct PackStreamLayout {
  // Per record: the stream position of its first byte, -1 for a directory or
  // a linked file.
  std::vector<int64_t> offsets;
  uint64_t length = 0;  // of the whole stream
};

// Assigns stream offsets to `records`, in order. Fails only when the total
// does not fit a signed 64-bit offset.
bool LayOutPackStream(const std::vector<PackLayoutRecord>& records, PackStreamLayout* layout,
                      std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_PACK_STREAM_LAYOUT_H_
