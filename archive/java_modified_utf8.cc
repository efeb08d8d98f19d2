/*
 * Converts strings between modified UTF-8 and UTF-8, with UTF-16 units as the middle form in both
 * directions. ModifiedUtf8ToUtf8 accepts loosely and joins surrogate pairs, while Utf8ToUtf16
 * checks strictly and splits them; Utf8ToModifiedUtf8 builds on the latter. The two UTF-8
 * converters leave their output untouched on failure, but Utf8ToUtf16 may leave the units decoded
 * so far.
 */
#include "archive/java_modified_utf8.h"

#include <cstdint>

#include "common/utf8.h"

namespace tarvenix {
namespace {

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

bool ModifiedUtf8ToUtf8(std::string_view in, std::string* out) {
  // A JDK decodes any 1-, 2- or 3-byte pattern, overlong forms included, into
  // UTF-16 units; the units are then joined back into code points here.
  std::u16string units;
  // Each unit takes at least one byte, so this is enough room.
  units.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    uint8_t b = static_cast<uint8_t>(in[i]);
    if (b < 0x80) {
      units.push_back(b);
      i += 1;
    } else if ((b & 0xE0) == 0xC0) {
      if (i + 1 >= in.size()) return false;
      uint8_t b1 = static_cast<uint8_t>(in[i + 1]);
      if ((b1 & 0xC0) != 0x80) return false;
      // No check for overlong forms: C1 81 gives (1 << 6) | 1 = 0x41, the letter A.
      units.push_back(static_cast<char16_t>(((b & 0x1F) << 6) | (b1 & 0x3F)));
      i += 2;
    } else if ((b & 0xF0) == 0xE0) {
      if (i + 2 >= in.size()) return false;
      uint8_t b1 = static_cast<uint8_t>(in[i + 1]);
      uint8_t b2 = static_cast<uint8_t>(in[i + 2]);
      if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return false;
      units.push_back(static_cast<char16_t>(((b & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F)));
      i += 3;
    } else {
      return false;
    }
  }
  out->clear();
  out->reserve(units.size());
  for (size_t k = 0; k < units.size(); ++k) {
    char32_t c = units[k];
    if (IsHighSurrogate(c) && k + 1 < units.size() && IsLowSurrogate(units[k + 1])) {
      // For D834 DD1E this is 0x10000 + (0x34 << 10) + 0x11E = 0x1D11E. A surrogate without its
      // partner skips this step and is appended alone.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[k + 1] - 0xDC00);
      ++k;
    }
    AppendUtf8(c, out);
  }
  return true;
}

bool Utf8ToUtf16(std::string_view in, std::u16string* out) {
  out->clear();
  size_t i = 0;
  while (i < in.size()) {
    uint8_t b = static_cast<uint8_t>(in[i]);
    char32_t c;
    size_t len;
    if (b < 0x80) {
      c = b;
      len = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      // C0 and C1 have been kept out, as they could only begin overlong forms, so the check after
      // the loop needs no case for length 2.
      c = b & 0x1F;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      len = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      c = b & 0x07;
      len = 4;
    } else {
      return false;
    }
    // Must precede the loop, which reads len - 1 further bytes.
    if (i + len > in.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      uint8_t cont = static_cast<uint8_t>(in[i + k]);
      if ((cont & 0xC0) != 0x80) return false;
      c = (c << 6) | (cont & 0x3F);
    }
    // Overlong forms and code points beyond U+10FFFF are not UTF-8.
    if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF))) return false;
    if (c >= 0x10000) {
      c -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(c));
    }
    i += len;
  }
  return true;
}

bool Utf8ToModifiedUtf8(std::string_view in, std::string* out) {
  std::u16string units;
  if (!Utf8ToUtf16(in, &units)) return false;
  out->clear();
  out->reserve(in.size());
  // Each surrogate is encoded by itself, so a 4-byte character becomes 6 bytes.
  for (char16_t u : units) {
    if (u == 0) {
      out->push_back(static_cast<char>(0xC0));
      out->push_back(static_cast<char>(0x80));
    } else {
      AppendUtf8(u, out);
    }
  }
  return true;
}

}  // namespace tarvenix
