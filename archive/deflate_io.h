#ifndef ARCHIVE_DEFLATE_IO_H_
#define ARCHIVE_DEFLATE_IO_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tarvenix {

// Supplies input bytes: fills up to `capacity` bytes of `buf` and sets *got;
// *got == 0 means the end of the input. Returns false with *err on failure.
using ByteSource = std::function<bool(char* buf, size_t capacity, size_t* got, std::string* err)>;

// Takes output bytes in order. Returns false with *err on failure.
using ByteSink = std::function<bool(std::string_view data, std::string* err)>;

// What a deflate run produced.
struct DeflateResult {
  uint32_t crc32 = 0;              // of the input
  uint64_t uncompressed_size = 0;  // input bytes
  uint64_t compressed_size = 0;    // output bytes
};

// A source over bytes in memory. `data` must stay live while it is used.
ByteSource MemorySource(std::string_view data);

}  // namespace tarvenix

#endif  // ARCHIVE_DEFLATE_IO_H_
