#ifndef ARCHIVE_LITTLE_ENDIAN_CURSOR_H_
#define ARCHIVE_LITTLE_ENDIAN_CURSOR_H_

// Reads the little-endian fields of a record in order. A read that would go
// past the end reads nothing, returns zero (or an empty view) and marks the
// cursor failed, and every later read fails too; so a parser reads a record's
// fields one after another and checks ok() once, never touching a byte
// beyond the buffer, whatever lengths a damaged file claims.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvenix {

class LittleEndianCursor {
 public:
  LittleEndianCursor() = default;
  LittleEndianCursor(const unsigned char* data, size_t size) : data_(data), size_(size) {}

  uint16_t U16() { return static_cast<uint16_t>(Load(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Load(4)); }
  uint64_t U64() { return Load(8); }

  // The next `n` bytes.
  std::string_view Bytes(size_t n) {
    const unsigned char* p = Take(n);
    return p == nullptr ? std::string_view()
                        : std::string_view(reinterpret_cast<const char*>(p), n);
  }
  void Skip(size_t n) { Take(n); }
  // The next `n` bytes as a cursor of their own; a failed one when fewer remain.
  LittleEndianCursor Sub(size_t n) {
    const unsigned char* p = Take(n);
    return p == nullptr ? Failed() : LittleEndianCursor(p, n);
  }

  bool ok() const { return ok_; }
  size_t remaining() const { return ok_ ? size_ - pos_ : 0; }

 private:
  static LittleEndianCursor Failed() {
    LittleEndianCursor cursor;
    cursor.ok_ = false;
    return cursor;
  }

  const unsigned char* Take(size_t n) {
    if (!ok_ || size_ - pos_ < n) {
      ok_ = false;
      return nullptr;
    }
    const unsigned char* p = data_ + pos_;
    pos_ += n;
    return p;
  }

  uint64_t Load(size_t width) {
    const unsigned char* p = Take(width);
    if (p == nullptr) return 0;
    uint64_t value = 0;
    for (size_t i = width; i-- > 0;) value = (value << 8) | p[i];
    return value;
  }

  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace tarvenix

#endif  // ARCHIVE_LITTLE_ENDIAN_CURSOR_H_
