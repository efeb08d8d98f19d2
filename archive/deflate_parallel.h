#ifndef ARCHIVE_DEFLATE_PARALLEL_H_
#define ARCHIVE_DEFLATE_PARALLEL_H_

#include <cstddef>
#include <string>

#include "archive/deflate_io.h"
#include "archive/deflate_stream.h"

namespace tarvenix {

struct ParallelDeflateOptions {
  int level = kDefaultDeflateLevel;
  unsigned threads = 0;         // 0: one per available processor
  size_t block_size = 1 << 20;  // input bytes per block
};

// Deflates `source` on several threads into ONE standard raw deflate stream,
// the same as DeflateStream gives for the purpose of any inflater. The input
// is cut into blocks compressed independently (each primed with the 32 KiB of
// input before it, so the ratio stays close to a single stream) and ended with
// a sync flush; the stream is closed by a final empty block. The CRC-32 is
// combined from the blocks' CRCs.
//
// `source` is called on the calling thread only, and so is `sink`, in input
// order. Memory stays bounded: at most two blocks per thread are in flight.
bool DeflateParallel(const ByteSource& source, const ByteSink& sink,
                     const ParallelDeflateOptions& options, DeflateResult* result,
                     std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_DEFLATE_PARALLEL_H_
