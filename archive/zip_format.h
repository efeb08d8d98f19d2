#ifndef ARCHIVE_ZIP_FORMAT_H_
#define ARCHIVE_ZIP_FORMAT_H_

// The ZIP records this project reads and writes. All numbers are little-endian.
// These layouts are fixed by the ZIP format and must never change.
//
// Local file header (30 bytes, then name and extra field):
//    0  u32 signature 0x04034b50      14  u32 crc-32
//    4  u16 version needed            18  u32 compressed size
//    6  u16 flags                     22  u32 uncompressed size
//    8  u16 method                    26  u16 name length
//   10  u16 dos time                  28  u16 extra length
//   12  u16 dos date
//
// Data descriptor (16 bytes, after the data when flag bit 3 is set):
//    0  u32 signature 0x08074b50   4  u32 crc-32   8  u32 compressed size   12  u32 uncompressed
//    size
//
// Central directory header (46 bytes, then name, extra field and comment):
//    0  u32 signature 0x02014b50      20  u32 compressed size
//    4  u16 version made by           24  u32 uncompressed size
//    6  u16 version needed            28  u16 name length
//    8  u16 flags                     30  u16 extra length
//   10  u16 method                    32  u16 comment length
//   12  u16 dos time                  34  u16 disk number start
//   14  u16 dos date                  36  u16 internal attributes
//   16  u32 crc-32                    38  u32 external attributes
//                                     42  u32 local header offset
//
// End of central directory record (22 bytes, then comment):
//    0  u32 signature 0x06054b50      10  u16 entries in total
//    4  u16 number of this disk       12  u32 central directory size
//    6  u16 disk with the directory   16  u32 central directory offset
//    8  u16 entries on this disk      20  u16 comment length
//
// ZIP64, used only for what does not fit the fields above:
//  - an entry whose size or offset reaches 0xffffffff stores 0xffffffff in the
//    central header and the 64-bit value in an extra field (ID 0x0001) holding,
//    in this order and only for the fields so marked: uncompressed size,
//    compressed size, local header offset;
//  - an entry that may reach 4 GiB carries the same extra field in its local
//    header (both sizes, zero; the header's size fields 0xffffffff) and then
//    has a 24-byte data descriptor with 8-byte sizes;
//  - more than 65535 entries, or a directory size or offset that does not fit,
//    add a ZIP64 end record (56 bytes) and its locator (20 bytes) right before
//    the end record, whose fields that do not fit hold 0xffff / 0xffffffff.
//
// ZIP64 end record:                          ZIP64 end locator:
//    0  u32 signature 0x06064b50                0  u32 signature 0x07064b50
//    4  u64 size of the rest (44)               4  u32 disk with the ZIP64 end record
//   12  u16 version made by                     8  u64 file position of the ZIP64 end
//   14  u16 version needed                         record
//   16  u32 number of this disk                16  u32 number of disks (1)
//   20  u32 disk with the directory
//   24  u64 entries on this disk
//   32  u64 entries in total
//   40  u64 central directory size
//   48  u64 central directory offset
//
// Offsets stored in the archive count from the archive's first byte. When the
// archive sits behind a prefix (the launcher), its start is found from the end
// record: start = end record position - directory size - directory offset
// (with ZIP64: the ZIP64 end record's position instead of the end record's).
// The locator is the exception: Java runtimes read its position from the
// file's first byte, so it includes the prefix.

#include <cstdint>
#include <ctime>
#include <string_view>

namespace tarvenix::zip {

inline constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr uint32_t kDataDescriptorSignature = 0x08074b50;
inline constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
inline constexpr uint32_t kEndRecordSignature = 0x06054b50;
inline constexpr uint32_t kZip64EndRecordSignature = 0x06064b50;
inline constexpr uint32_t kZip64EndLocatorSignature = 0x07064b50;
inline constexpr size_t kZip64DataDescriptorSize = 24;

inline constexpr size_t kLocalHeaderSize = 30;
inline constexpr size_t kDataDescriptorSize = 16;
inline constexpr size_t kCentralHeaderSize = 46;
inline constexpr size_t kEndRecordSize = 22;
inline constexpr size_t kZip64EndRecordSize = 56;
inline constexpr size_t kZip64EndLocatorSize = 20;
inline constexpr size_t kMaxCommentSize = 0xffff;

inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflated = 8;

inline constexpr uint16_t kFlagEncrypted = 0x0001;
inline constexpr uint16_t kFlagDataDescriptor = 0x0008;
inline constexpr uint16_t kFlagUtf8 = 0x0800;

// A 32-bit field holding this value means "see the ZIP64 record".
inline constexpr uint32_t kZip64Marker = 0xffffffff;
inline constexpr uint16_t kZip64CountMarker = 0xffff;
// Header ID of the extra field with the 64-bit sizes and offset.
inline constexpr uint16_t kZip64ExtraId = 0x0001;
// Version needed to extract an entry or archive that uses ZIP64 records.
inline constexpr uint16_t kZip64Version = 45;

// Header ID of the empty extra field that marks a Java archive's first entry.
inline constexpr uint16_t kJarMarkerHeaderId = 0xcafe;

// The complete deflate stream of zero bytes: one empty final fixed-Huffman block.
inline constexpr std::string_view kEmptyDeflateStream("\x03\x00", 2);

inline uint16_t LoadU16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t LoadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t LoadU64(const unsigned char* p) {
  return static_cast<uint64_t>(LoadU32(p)) | (static_cast<uint64_t>(LoadU32(p + 4)) << 32);
}
inline void StoreU16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void StoreU32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void StoreU64(unsigned char* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// MS-DOS date and time as stored in ZIP headers.
struct DosDateTime {
  uint16_t time = 0;  // hours << 11 | minutes << 5 | seconds / 2
  uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day
};

// Converts seconds since 1970-01-01 UTC, read as a UTC calendar time so that
// the same input always gives the same bytes whatever the build machine's time
// zone. Times before 1980 become 1980-01-01 00:00:00, times after 2107 the
// last representable second; odd seconds round down.
DosDateTime ToDosDateTime(int64_t unix_seconds);

// The inverse, reading the fields as UTC. Out-of-range fields are normalised
// the way timegm does.
int64_t FromDosDateTime(DosDateTime dos);

}  // namespace tarvenix::zip

#endif  // ARCHIVE_ZIP_FORMAT_H_
