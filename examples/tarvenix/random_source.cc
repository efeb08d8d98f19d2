#include "examples/tarvenix/random_source.h"

#include <cstring>

namespace tarvenix {

void RandomSource::Fill(char* data, size_t size) {
  while (size >= 8) {
    uint64_t v = Next();
    std::memcpy(data, &v, 8);
    data += 8;
    size -= 8;
  }
  if (size > 0) {
    uint64_t v = Next();
    std::memcpy(data, &v, size);
  }
}

uint64_t DeriveSeed(uint64_t seed, std::string_view label) {
  // FNV-1a over the label, then one SplitMix64 step to spread it over all bits.
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : label) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  RandomSource mix(seed ^ h);
  return mix.Next();
}

}  // namespace tarvenix
