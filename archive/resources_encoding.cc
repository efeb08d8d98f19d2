/*
 * Converts bytes in one of three encodings to UTF-8. DecodeText reduces the encoding name with
 * Canonical and picks a branch by the result. Input bytes that don't fit become replacement
 * characters; only an unknown encoding name is an error.
 */
#include "archive/resources_encoding.h"

#include <cctype>
#include <cstdint>

#include "common/utf8.h"

namespace tarvenix {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::string Canonical(std::string_view name) {
  std::string out;
  for (char c : name) {
    // Dropping separators lets "iso-8859-1" and "ISO8859_1" both become ISO88591.
    if (c == '-' || c == '_') continue;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// Copies well-formed UTF-8 and replaces each maximal ill-formed subsequence
// with U+FFFD, so overlong forms, surrogates and truncated sequences never
// reach the rest of the program.
void DecodeUtf8(std::string_view in, std::string* out) {
  size_t i = 0;
  while (i < in.size()) {
    unsigned char b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      *out += static_cast<char>(b);
      ++i;
      continue;
    }
    size_t length;
    // Narrowed below for four lead bytes: E0 and F0 to exclude overlong forms, ED to exclude
    // surrogates, F4 to stop at U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      *out += kReplacement;
      ++i;
      continue;
    }
    // j counts the accepted bytes including the lead, so the outer loop advances by at least one.
    // The byte that breaks a sequence is not consumed: for E2 82 41, j stops at 2, one U+FFFD is
    // written, and 41 is then read as "A".
    size_t j = 1;
    for (; j < length && i + j < in.size(); ++j) {
      unsigned char c = static_cast<unsigned char>(in[i + j]);
      if (j == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) break;
    }
    if (j == length) {
      out->append(in.substr(i, length));
    } else {
      *out += kReplacement;
    }
    i += j;
  }
}

}  // namespace

bool DecodeText(std::string_view bytes, std::string_view encoding, std::string* out,
                std::string* err) {
  const std::string name = Canonical(encoding);
  // Cleared before the name is checked, so an unknown encoding leaves *out empty. `bytes` must not
  // be a view of *out.
  out->clear();
  out->reserve(bytes.size());
  if (name == "UTF8") {
    DecodeUtf8(bytes, out);
  } else if (name == "ISO88591" || name == "LATIN1" || name == "ISOLATIN1") {
    // A Latin-1 byte value is its code point: E9 is U+00E9, written as C3 A9.
    for (char c : bytes) AppendUtf8(static_cast<unsigned char>(c), out);
  } else if (name == "USASCII" || name == "ASCII") {
    for (char c : bytes) {
      if (static_cast<unsigned char>(c) < 0x80) {
        *out += c;
      } else {
        *out += kReplacement;
      }
    }
  } else {
    *err = "Unsupported encoding: " + std::string(encoding);
    return false;
  }
  return true;
}

}  // namespace tarvenix
