#ifndef ARCHIVE_RESOURCES_ENCODING_H_
#define ARCHIVE_RESOURCES_ENCODING_H_

#include <string>
#include <string_view>

namespace tarvenix {

// Decodes `bytes` in the named character encoding into UTF-8, the way a Java
// reader does: malformed or unmappable input becomes U+FFFD, a byte-order mark
// is kept as a character. Supported (names compared without case, Java's and
// IANA spellings): UTF-8 ("UTF8"), ISO-8859-1 ("ISO8859_1", "latin1"),
// US-ASCII ("ASCII"). Any other name fails with "Unsupported encoding: NAME".
bool DecodeText(std::string_view bytes, std::string_view encoding, std::string* out,
                std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_RESOURCES_ENCODING_H_
