/*
 * Converts between UTF-8 and code points; the lead byte sets the length and each byte after it
 * carries six bits.
 */
#include "common/utf8.h"

namespace tarvenix {

bool NextUtf8CodePoint(std::string_view text, size_t* pos, uint32_t* cp) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  uint8_t lead = byte(*pos);
  size_t extra;
  uint32_t min;
  uint32_t value;
  if (lead < 0x80) {
    *cp = lead;
    ++*pos;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    // `min` is the smallest value that needs this length, so longer forms than necessary fail
    // below: C0 80 decodes to 0, which is under 0x80.
    extra = 1, min = 0x80, value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, min = 0x800, value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, min = 0x10000, value = lead & 0x07;
  } else {
    return false;
  }
  // With `extra` 2, three bytes must remain from *pos on, or the loop would read past the end.
  if (text.size() - *pos <= extra) return false;
  for (size_t i = 1; i <= extra; ++i) {
    if ((byte(*pos + i) & 0xC0) != 0x80) return false;
    value = (value << 6) | (byte(*pos + i) & 0x3F);
  }
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  *cp = value;
  *pos += extra + 1;
  return true;
}

// 0x20AC falls in the three-byte range: its top 4, middle 6 and low 6 bits give E2 82 AC.
void AppendUtf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace tarvenix
