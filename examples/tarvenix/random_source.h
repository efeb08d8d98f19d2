#ifndef EXAMPLES_TARVENIX_RANDOM_SOURCE_H_
#define EXAMPLES_TARVENIX_RANDOM_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvenix {

// A small, fast, deterministic pseudo-random source (SplitMix64). The demo payload
// depends on its exact sequence: the same seed gives the same bytes on every machine,
// so the generated tree is reproducible. Not for anything secret.
class RandomSource {
 public:
  explicit RandomSource(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  // A number in [0, bound). REQUIRES: bound > 0.
  uint64_t Below(uint64_t bound) {
    return static_cast<uint64_t>((static_cast<unsigned __int128>(Next()) * bound) >> 64);
  }

  // A number in [lo, hi]. REQUIRES: lo <= hi.
  uint64_t Between(uint64_t lo, uint64_t hi) { return lo + Below(hi - lo + 1); }

  // A number in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

  // Fills `size` bytes at `data`.
  void Fill(char* data, size_t size);

 private:
  uint64_t state_;
};

// A seed for one named part of the payload, derived from the run's seed and the
// part's name, so that each file's bytes do not depend on the order of generation.
uint64_t DeriveSeed(uint64_t seed, std::string_view label);

}  // namespace tarvenix

#endif  // EXAMPLES_TARVENIX_RANDOM_SOURCE_H_
