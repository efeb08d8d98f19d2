/*
 * Checks the icon encoder by decoding its PNG with libpng and probing a few pixels, and by reading
 * the ICO header byte by byte. The tests call Decode, which drives libpng through two callbacks:
 * one feeds it from a string, the other records the message and jumps back out. A test therefore
 * asserts ok before it looks at the pixels. The limits on the exact size are computed from a
 * natural size measured at run time, so they don't depend on how well the image compresses.
 */
#include "examples/tarvenix/icon_image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace tarvenix {
namespace {

struct Decoded {
  bool ok = false;
  std::string error;
  uint32_t width = 0, height = 0;
  std::vector<unsigned char> rgba;  // row by row
};

struct Reader {
  const std::string* data;
  size_t at;
};

// libpng expects exactly n bytes or an error. png_error doesn't return, so a truncated file never
// reaches the copy.
void ReadFromString(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (r->at + n > r->data->size()) png_error(png, "read past the end");
  std::memcpy(out, r->data->data() + r->at, n);
  r->at += n;
}

// The error pointer is the Decoded given to png_create_read_struct. libpng requires this handler
// not to return, hence the jump to the setjmp in DecodeInto.
void OnError(png_structp png, png_const_charp message) {
  static_cast<Decoded*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

// libpng as the oracle, made strict: a bad CRC in any chunk, ancillary ones included,
// is an error rather than a warning. No C++ object with a destructor lives across the
// setjmp, so the longjmp skips nothing.
void DecodeInto(const std::string& data, Decoded* d, std::vector<png_bytep>* rows) {
  Reader reader{&data, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, d, OnError, nullptr);
  png_infop info = png_create_info_struct(png);
  // A libpng error arrives here as setjmp's second return. png and info were set before setjmp and
  // not changed since, so they are still valid to destroy.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return;
  }
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_set_read_fn(png, &reader, ReadFromString);
  png_read_info(png, info);
  d->width = png_get_image_width(png, info);
  d->height = png_get_image_height(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGBA || png_get_bit_depth(png, info) != 8) {
    png_error(png, "not 8-bit RGBA");
  }
  // Size the buffer before taking row pointers, since a later resize could move it.
  d->rgba.resize(static_cast<size_t>(d->width) * d->height * 4);
  rows->resize(d->height);
  for (uint32_t y = 0; y < d->height; ++y) (*rows)[y] = &d->rgba[size_t{y} * d->width * 4];
  png_read_image(png, rows->data());
  // Reads on to IEND, so chunks after the image data are checked too before ok is set.
  png_read_end(png, info);
  png_destroy_read_struct(&png, &info, nullptr);
  d->ok = true;
}

Decoded Decode(const std::string& data) {
  Decoded d;
  std::vector<png_bytep> rows;
  DecodeInto(data, &d, &rows);
  return d;
}

// At width 128, pixel (64, 70) starts at byte (70 * 128 + 64) * 4 = 36096.
const unsigned char* Pixel(const Decoded& d, uint32_t x, uint32_t y) {
  return &d.rgba[(size_t{y} * d.width + x) * 4];
}

TEST(IconImageTest, PngDecodesAtItsNaturalAndAtExactSizes) {
  std::string natural, err;
  ASSERT_TRUE(MakeIconPng(128, 0, &natural, &err)) << err;
  // The smallest comment takes 20 bytes: 12 of chunk framing, "Comment" and its NUL. 21 leaves one
  // character of text.
  for (uint64_t size :
       {uint64_t{0}, natural.size() + 20, natural.size() + 21, uint64_t{15064}, uint64_t{300000}}) {
    SCOPED_TRACE(size);
    std::string png;
    ASSERT_TRUE(MakeIconPng(128, size, &png, &err)) << err;
    EXPECT_EQ(png.size(), size == 0 ? natural.size() : size);
    Decoded d = Decode(png);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.width, 128u);
    EXPECT_EQ(d.height, 128u);
    EXPECT_EQ(Pixel(d, 0, 0)[3], 0) << "corner outside the rounded square is transparent";
    const unsigned char* stem = Pixel(d, 64, 70);
    EXPECT_EQ(std::vector<int>(stem, stem + 4), (std::vector<int>{255, 255, 255, 255}));
    const unsigned char* ground = Pixel(d, 20, 100);
    EXPECT_EQ(ground[3], 255);
    EXPECT_GT(ground[2], ground[0]) << "blue ground";
  }
}

TEST(IconImageTest, IcoHoldsThePngAtTheRequestedSize) {
  std::string ico, err;
  ASSERT_TRUE(MakeIconIco(48, 15086, &ico, &err)) << err;
  ASSERT_EQ(ico.size(), 15086u);
  // Little-endian. The casts keep bytes above 127 from being sign-extended.
  auto u16 = [&](size_t at) {
    return static_cast<unsigned char>(ico[at]) | static_cast<unsigned char>(ico[at + 1]) << 8;
  };
  EXPECT_EQ(u16(0), 0);
  EXPECT_EQ(u16(2), 1) << "icon type";
  EXPECT_EQ(u16(4), 1) << "image count";
  EXPECT_EQ(static_cast<unsigned char>(ico[6]), 48);
  EXPECT_EQ(static_cast<unsigned char>(ico[7]), 48);
  EXPECT_EQ(u16(12), 32) << "bits per pixel";
  // The 32-bit size is read as two halves. 22 is the 6-byte header plus the 16-byte directory
  // entry.
  EXPECT_EQ(u16(14) | u16(16) << 16, 15086 - 22) << "image size";
  EXPECT_EQ(u16(18), 22) << "image offset";
  Decoded d = Decode(ico.substr(22));
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.width, 48u);
}

TEST(IconImageTest, SizesThatCannotBeMetAreErrors) {
  std::string natural, out, err;
  ASSERT_TRUE(MakeIconPng(48, 0, &natural, &err)) << err;
  EXPECT_FALSE(MakeIconPng(48, natural.size() + 19, &out, &err));
  EXPECT_EQ(err, "icon: " + std::to_string(natural.size() + 19) + " bytes is less than the " +
                     std::to_string(natural.size() + 20) +
                     " that a 48-pixel icon with a comment needs");
  EXPECT_FALSE(MakeIconPng(0, 0, &out, &err));
  EXPECT_FALSE(MakeIconPng(257, 0, &out, &err));
  // 21 bytes can't hold even the header and directory entry.
  EXPECT_FALSE(MakeIconIco(48, 21, &out, &err));
}

}  // namespace
}  // namespace tarvenix
