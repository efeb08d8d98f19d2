#ifndef EXAMPLES_TARVENIX_CONTENT_WRITER_H_
#define EXAMPLES_TARVENIX_CONTENT_WRITER_H_

#include <string>
#include <string_view>

#include "examples/tarvenix/byte_sink.h"
#include "examples/tarvenix/payload_plan.h"
#include "examples/tarvenix/random_source.h"

namespace tarvenix {

// The leading bytes of a bzip2 stream (block size 9, first block header).
inline constexpr std::string_view kBzip2Signature = "BZh91AY&SY";

// Appends the content of `file` to *sink, reading its input files and drawing
// pseudo-random bytes from *rng. It appends exactly file.size bytes unless an input has
// changed size since the plan was made; the caller checks the count. Fails, naming the
// file, when an input can't be read or an archive can't be grown.
bool WriteContent(const PlannedFile& file, RandomSource* rng, ByteSink* sink, std::string* err);

}  // namespace tarvenix

#endif  // EXAMPLES_TARVENIX_CONTENT_WRITER_H_
