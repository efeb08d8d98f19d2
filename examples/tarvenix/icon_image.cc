/*
 * Draws a square icon and encodes it as a PNG, or as an ICO file that wraps such a PNG. The
 * picture is computed pixel by pixel, compressed with zlib and packed into chunks. When an exact
 * file size is asked for, a comment chunk is stretched to fill the gap, which leaves the picture
 * unchanged. The ICO path subtracts its own header from the wanted size and leaves the rest to the
 * PNG path.
 */
#include "examples/tarvenix/icon_image.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace tarvenix {
namespace {

constexpr uint64_t kChunkOverhead = 12;  // length, type, CRC
// The explicit length keeps the zero byte, which separates the keyword from the text in a tEXt
// chunk.
constexpr std::string_view kCommentKey("Comment\0", 8);
constexpr uint64_t kIcoHeader = 6 + 16;

void PutBe32(std::string* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>(v >> shift));
}

// The length field counts only the data, while the checksum covers type and data together, which
// is why the two are joined first.
void Chunk(std::string* out, std::string_view type, std::string_view data) {
  PutBe32(out, static_cast<uint32_t>(data.size()));
  std::string body(type);
  body.append(data);
  out->append(body);
  PutBe32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                           static_cast<uInt>(body.size()))));
}

// One row per scan line, each led by filter type 0.
std::string Pixels(int n) {
  std::string raw;
  // Four bytes per pixel plus the filter byte of each row: 48 pixels need 48 * 193 = 9,264 bytes.
  raw.reserve(static_cast<size_t>(n) * (4 * n + 1));
  const double radius = n * 0.18, inset = n * 0.04;
  for (int y = 0; y < n; ++y) {
    raw.push_back('\0');
    for (int x = 0; x < n; ++x) {
      // Samples the centre of the pixel, which keeps the shape symmetrical.
      double px = x + 0.5, py = y + 0.5;
      // Distance outside the rounded square, 0 inside it.
      double dx = std::max({inset + radius - px, px - (n - inset - radius), 0.0});
      double dy = std::max({inset + radius - py, py - (n - inset - radius), 0.0});
      double outside = std::hypot(dx, dy) - radius;
      // Gives the rounded edge a soft border one pixel wide. A pixel centre exactly on the edge
      // gets 0.5, half a pixel inside gets 1 and half a pixel outside gets 0.
      double alpha = std::clamp(0.5 - outside, 0.0, 1.0);
      // The bar and the stem form a white T. Their limits are fractions of the icon's size, so the
      // shape scales with it.
      bool bar = py > n * 0.24 && py < n * 0.36 && px > n * 0.22 && px < n * 0.78;
      bool stem = px > n * 0.43 && px < n * 0.57 && py > n * 0.24 && py < n * 0.80;
      unsigned char r, g, b;
      if (bar || stem) {
        r = g = b = 255;
      } else {
        // Runs from near 0 at the top to near 1 at the bottom, shading the background from about
        // (20, 90, 200) to (50, 150, 160).
        double t = py / n;
        r = static_cast<unsigned char>(20 + 30 * t);
        g = static_cast<unsigned char>(90 + 60 * t);
        b = static_cast<unsigned char>(200 - 40 * t);
      }
      raw.push_back(static_cast<char>(r));
      raw.push_back(static_cast<char>(g));
      raw.push_back(static_cast<char>(b));
      raw.push_back(static_cast<char>(std::lround(alpha * 255)));
    }
  }
  return raw;
}

}  // namespace

bool MakeIconPng(int pixels, uint64_t exact_size, std::string* out, std::string* err) {
  if (pixels < 1 || pixels > 256) {
    *err = "icon size " + std::to_string(pixels) + " is not within 1..256";
    return false;
  }
  std::string raw = Pixels(pixels);
  // An upper bound for the buffer; the compression call replaces it with the real length, to which
  // the string is then cut.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                9) != Z_OK) {
    *err = "icon: compression failed";
    return false;
  }
  packed.resize(packed_size);

  std::string ihdr;
  PutBe32(&ihdr, static_cast<uint32_t>(pixels));
  PutBe32(&ihdr, static_cast<uint32_t>(pixels));
  // Eight bits per channel, colour type 6 (RGBA), standard compression and filtering, no
  // interlacing. The length is given because the literal contains zero bytes.
  ihdr.append("\x08\x06\x00\x00\x00", 5);

  out->assign("\x89PNG\r\n\x1a\n", 8);
  Chunk(out, "IHDR", ihdr);
  // The finished size without a comment: what is written so far, plus the image data chunk and the
  // empty end chunk.
  uint64_t natural = out->size() + kChunkOverhead + packed.size() + kChunkOverhead;
  if (exact_size != 0) {
    uint64_t smallest = natural + kChunkOverhead + kCommentKey.size();
    if (exact_size < smallest) {
      *err = "icon: " + std::to_string(exact_size) + " bytes is less than the " +
             std::to_string(smallest) + " that a " + std::to_string(pixels) +
             "-pixel icon with a comment needs";
      return false;
    }
    std::string text(kCommentKey);
    constexpr std::string_view kFiller = "Tarvenix product icon. ";
    // The text fills what is left after the comment chunk's own 12 bytes. With a natural size of
    // 1000 and a wanted size of 1100, it is 88 bytes long: 8 for the keyword and 80 of filler.
    for (uint64_t i = text.size(); i < exact_size - natural - kChunkOverhead; ++i) {
      text.push_back(kFiller[i % kFiller.size()]);
    }
    Chunk(out, "tEXt", text);
  }
  Chunk(out, "IDAT", packed);
  Chunk(out, "IEND", "");
  return true;
}

bool MakeIconIco(int pixels, uint64_t exact_size, std::string* out, std::string* err) {
  if (exact_size != 0 && exact_size < kIcoHeader) {
    *err = "icon: " + std::to_string(exact_size) + " bytes cannot hold an ICO file";
    return false;
  }
  std::string png;
  // For the uninstall icon of 15,086 bytes, the PNG must come out at 15,064. A wanted size of 0 is
  // passed on and means no padding.
  if (!MakeIconPng(pixels, exact_size == 0 ? 0 : exact_size - kIcoHeader, &png, err)) {
    return false;
  }
  out->clear();
  // ICO fields are little-endian, unlike those of PNG, so the low byte goes first.
  auto put16 = [out](uint32_t v) {
    out->push_back(static_cast<char>(v & 0xff));
    out->push_back(static_cast<char>(v >> 8));
  };
  put16(0);
  put16(1);
  put16(1);
  // A width or height of 256 is written as 0.
  out->push_back(static_cast<char>(pixels & 0xff));
  out->push_back(static_cast<char>(pixels & 0xff));
  out->push_back('\0');  // no palette
  out->push_back('\0');
  put16(1);   // colour planes
  put16(32);  // bits per pixel
  // The image length is a 32-bit field, written as two halves with the low one first.
  put16(static_cast<uint32_t>(png.size() & 0xffff));
  put16(static_cast<uint32_t>(png.size() >> 16));
  // Offset of the image, which starts right behind the 22 header bytes; the upper half of the
  // field is 0.
  put16(static_cast<uint32_t>(kIcoHeader));
  put16(0);
  out->append(png);
  return true;
}

}  // namespace tarvenix
