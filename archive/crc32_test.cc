#include "archive/crc32.h"

#include <zlib.h>

#include <string>

#include <gtest/gtest.h>

namespace tarvenix {
namespace {

uint32_t Reference(uint32_t crc, const std::string& s, size_t offset, size_t size) {
  return static_cast<uint32_t>(
      crc32_z(crc, reinterpret_cast<const unsigned char*>(s.data()) + offset, size));
}

// Every length around the fold widths, at every alignment, from a fresh and
// from a continued CRC, must agree with zlib's table-driven one.
TEST(Crc32, AgreesWithZlib) {
  std::string data(5000, '\0');
  uint32_t x = 99;
  for (char& c : data) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  EXPECT_EQ(Crc32(0, "123456789", 9), 0xcbf43926u);  // the standard check value
  for (size_t size = 0; size < 1200; ++size) {
    for (size_t offset : {0, 1, 7, 8, 15}) {
      for (uint32_t start : {0u, 0xdeadbeefu}) {
        ASSERT_EQ(Crc32(start, data.data() + offset, size), Reference(start, data, offset, size))
            << "size " << size << " offset " << offset << " start " << start;
      }
    }
  }
  EXPECT_EQ(Crc32(0, data.data(), data.size()), Reference(0, data, 0, data.size()));
  EXPECT_EQ(Crc32(0, std::string(4096, '\0').data(), 4096),
            Reference(0, std::string(4096, '\0'), 0, 4096));
}

}  // namespace
}  // namespace tarvenix
