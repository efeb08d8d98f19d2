#ifndef EXAMPLES_TARVENIX_ICON_IMAGE_H_
#define EXAMPLES_TARVENIX_ICON_IMAGE_H_

#include <cstdint>
#include <string>

namespace tarvenix {

// The product's icon, drawn in code: a rounded blue square with a white "T", in RGBA.
//
// PNG: signature, IHDR (8-bit RGBA, no interlace), optionally one tEXt chunk "Comment"
// whose text makes the file an exact size, one IDAT (zlib level 9), IEND.
// ICO: the 6-byte header (reserved 0, type 1, one image), one 16-byte directory entry,
// then the PNG as the image, as icon files have allowed since 2007.

// The icon of `pixels` x `pixels` (1..256) as a PNG. With exact_size 0 the file has its
// natural size; otherwise exactly exact_size bytes, which must be at least the natural
// size plus 20 (the smallest comment chunk).
bool MakeIconPng(int pixels, uint64_t exact_size, std::string* out, std::string* err);

// The same icon as an ICO file of exact_size bytes (0: natural).
bool MakeIconIco(int pixels, uint64_t exact_size, std::string* out, std::string* err);

}  // namespace tarvenix

#endif  // EXAMPLES_TARVENIX_ICON_IMAGE_H_
