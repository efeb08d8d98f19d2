#ifndef EXAMPLES_TARVENIX_TEXT_GENERATOR_H_
#define EXAMPLES_TARVENIX_TEXT_GENERATOR_H_

#include <cstdint>

#include "examples/tarvenix/byte_sink.h"
#include "examples/tarvenix/random_source.h"

namespace tarvenix {

// The text dialects of the demo product's files. Each is built from varied records
// (pins, signals, parameters, code lines, table rows) so that it compresses about as well
// as real databases of its kind (deflate: roughly 5 to 10 times, less for kBase64).
enum class TextKind {
  kDeviceXml,     // a device description: pins, signals, peripherals
  kFamiliesXml,   // the device families index
  kParameterXml,  // plug-in and package parameter tables
  kCodeTemplate,  // C code templates with ${...} placeholders
  kHtml,          // help pages and tables
  kPlainText,     // notes, licences, read-me files
  kBase64,        // key and certificate files
};

// Writes text of an exact size: a header, whole records while they fit, one
// comment-like padding line and the footer, so every file is complete in its dialect.
class TextGenerator {
 public:
  explicit TextGenerator(TextKind kind) : kind_(kind) {}

  // The smallest size Generate() accepts.
  uint64_t MinSize() const;

  // Appends exactly `size` bytes to *sink. REQUIRES: size >= MinSize().
  void Generate(uint64_t size, RandomSource* rng, ByteSink* sink) const;

 private:
  TextKind kind_;
};

}  // namespace tarvenix

#endif  // EXAMPLES_TARVENIX_TEXT_GENERATOR_H_
