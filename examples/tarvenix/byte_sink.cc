/*
 * Feeds pseudo-random bytes to a sink in pieces through one buffer of at most 256 KiB, so a large
 * filler never needs a buffer of its full size.
 */
#include "examples/tarvenix/byte_sink.h"

#include <algorithm>
#include <vector>

namespace tarvenix {

void ByteSink::AppendRandom(uint64_t size, RandomSource* rng) {
  constexpr size_t kChunk = 1 << 18;
  std::vector<char> buf(static_cast<size_t>(std::min<uint64_t>(size, kChunk)));
  while (size > 0) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(size, buf.size()));
    rng->Fill(buf.data(), n);
    Append(std::string_view(buf.data(), n));
    size -= n;
  }
}

}  // namespace tarvenix
