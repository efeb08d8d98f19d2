#ifndef COMMON_UTF8_H_
#define COMMON_UTF8_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvenix {

// Decodes the code point at text[*pos] (which must be inside `text`) and
// advances *pos past it; false, with *pos unmoved, on anything that is not
// shortest-form UTF-8 of a Unicode scalar value.
bool NextUtf8CodePoint(std::string_view text, size_t* pos, uint32_t* cp);

// Appends the UTF-8 form of `cp` (at most 0x10FFFF).
void AppendUtf8(uint32_t cp, std::string* out);

}  // namespace tarvenix

#endif  // COMMON_UTF8_H_
