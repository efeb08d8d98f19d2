/*
 * Pulls input from a source block by block, compresses it with a single zlib state and pushes the
 * output to a sink. An empty read counts as end of input and switches the flush mode to Z_FINISH.
 * The totals reach *result only on success, although the sink may already hold pieces when an
 * error is returned.
 */
#include "archive/deflate_stream.h"

#include <zlib.h>

#include <vector>

#include "archive/crc32.h"
#include "archive/deflate_zlib.h"

namespace tarvenix {
namespace {

constexpr size_t kBufferSize = 256 << 10;

}  // namespace

bool DeflateStream(const ByteSource& source, const ByteSink& sink, int level, DeflateResult* result,
                   std::string* err) {
  RawDeflater zs;
  if (!zs.Init(level, err)) return false;
  std::vector<char> in(kBufferSize);
  std::vector<unsigned char> out(kBufferSize);
  DeflateResult r;
  bool done = false;
  while (!done) {
    size_t got = 0;
    if (!source(in.data(), in.size(), &got, err)) return false;
    r.crc32 = Crc32(r.crc32, in.data(), got);
    r.uncompressed_size += got;
    int flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
    zs->next_in = reinterpret_cast<unsigned char*>(in.data());
    zs->avail_in = static_cast<uInt>(got);
    // A completely filled output buffer can mean zlib still holds output for this block, so
    // deflate runs again before next_in is replaced.
    do {
      zs->next_out = out.data();
      zs->avail_out = static_cast<uInt>(out.size());
      int rc = deflate(zs.get(), flush);
      if (rc == Z_STREAM_ERROR) {
        *err = "deflate: internal compressor error";
        return false;
      }
      size_t n = out.size() - zs->avail_out;
      if (n > 0) {
        if (!sink(std::string_view(reinterpret_cast<const char*>(out.data()), n), err)) {
          return false;
        }
        r.compressed_size += n;
      }
      if (rc == Z_STREAM_END) done = true;
    } while (zs->avail_out == 0 && !done);
  }
  *result = r;
  return true;
}

}  // namespace tarvenix
