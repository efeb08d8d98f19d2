#ifndef ARCHIVE_DEFLATE_STREAM_H_
#define ARCHIVE_DEFLATE_STREAM_H_

#include <string>

#include "archive/deflate_io.h"

namespace tarvenix {

inline constexpr int kDefaultDeflateLevel = 6;

// Deflates everything `source` yields into one raw deflate stream (no zlib or
// gzip wrapper, as ZIP stores it) handed to `sink` in pieces, in constant
// memory. An empty input gives the two bytes 03 00.
bool DeflateStream(const ByteSource& source, const ByteSink& sink, int level, DeflateResult* result,
                   std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_DEFLATE_STREAM_H_
