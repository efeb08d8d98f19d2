#ifndef EXAMPLES_TARVENIX_BYTE_SINK_H_
#define EXAMPLES_TARVENIX_BYTE_SINK_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "examples/tarvenix/random_source.h"

namespace tarvenix {

// Where generated content goes: a file being written, or memory in tests and for
// small parts that must be measured before they are placed.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Append(std::string_view data) = 0;

  // Appends `size` pseudo-random bytes drawn from *rng.
  void AppendRandom(uint64_t size, RandomSource* rng);
};

// Collects everything in a string.
class StringSink : public ByteSink {
 public:
  void Append(std::string_view data) override { data_.append(data); }
  const std::string& data() const { return data_; }
  std::string Take() { return std::move(data_); }

 private:
  std::string data_;
};

// Counts bytes and keeps nothing.
class CountingSink : public ByteSink {
 public:
  void Append(std::string_view data) override { count_ += data.size(); }
  uint64_t count() const { return count_; }

 private:
  uint64_t count_ = 0;
};

}  // namespace tarvenix

#endif  // EXAMPLES_TARVENIX_BYTE_SINK_H_
