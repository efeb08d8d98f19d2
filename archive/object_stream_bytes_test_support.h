#ifndef ARCHIVE_OBJECT_STREAM_BYTES_TEST_SUPPORT_H_
#define ARCHIVE_OBJECT_STREAM_BYTES_TEST_SUPPORT_H_

// Test-only: builds object streams byte by byte, for inputs that the writer
// would never produce.

#include <cstdint>
#include <string>
#include <string_view>

#include "archive/object_stream_format.h"

namespace tarvenix::test {

class StreamBytes {
 public:
  StreamBytes& Header() { return U16(kObjectStreamMagic).U16(kObjectStreamVersion); }
  StreamBytes& U8(uint8_t v) {
    bytes_.push_back(static_cast<char>(v));
    return *this;
  }
  StreamBytes& U16(uint16_t v) { return U8(v >> 8).U8(v & 0xFF); }
  StreamBytes& U32(uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
  StreamBytes& U64(uint64_t v) { return U32(v >> 32).U32(v & 0xFFFFFFFF); }
  StreamBytes& Raw(std::string_view raw) {
    bytes_.append(raw);
    return *this;
  }
  // 2-byte length and the bytes as given.
  StreamBytes& Utf(std::string_view text) { return U16(text.size()).Raw(text); }
  StreamBytes& String(std::string_view text) { return U8(kTcString).Utf(text); }
  StreamBytes& Ref(uint32_t index) { return U8(kTcReference).U32(kObjectStreamBaseHandle + index); }
  // Starts a new class descriptor; fields follow, then ClassDescEnd.
  StreamBytes& ClassDesc(std::string_view name, uint64_t serial, uint8_t flags,
                         uint16_t field_count) {
    return U8(kTcClassDesc).Utf(name).U64(serial).U8(flags).U16(field_count);
  }
  StreamBytes& Field(char code, std::string_view name) { return U8(code).Utf(name); }
  // An object field with its type name as a new string.
  StreamBytes& ObjectField(std::string_view name, std::string_view type_name) {
    return U8('L').Utf(name).String(type_name);
  }
  // Empty class annotation and no superclass.
  StreamBytes& ClassDescEnd() { return U8(kTcEndBlockData).U8(kTcNull); }

  const std::string& str() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace tarvenix::test

#endif  // ARCHIVE_OBJECT_STREAM_BYTES_TEST_SUPPORT_H_
