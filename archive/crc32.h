#ifndef ARCHIVE_CRC32_H_
#define ARCHIVE_CRC32_H_

#include <cstddef>
#include <cstdint>

namespace tarvenix {

// CRC-32 as ZIP stores it (the reflected polynomial 0xEDB88320), continued
// from `crc` over `size` bytes: Crc32(0, ...) starts a new one, and the result
// equals zlib's crc32(). On processors with carry-less multiplication the bulk
// is folded 64 bytes at a time, several times faster than zlib's tables, which
// matters because every inflated byte goes through it.
uint32_t Crc32(uint32_t crc, const void* data, size_t size);

}  // namespace tarvenix

#endif  // ARCHIVE_CRC32_H_
