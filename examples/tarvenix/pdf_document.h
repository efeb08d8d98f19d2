#ifndef EXAMPLES_TARVENIX_PDF_DOCUMENT_H_
#define EXAMPLES_TARVENIX_PDF_DOCUMENT_H_

#include <cstdint>
#include <string_view>

#include "examples/tarvenix/byte_sink.h"
#include "examples/tarvenix/random_source.h"

namespace tarvenix {

// A PDF document of an exact size: one A4 page showing `title` in a standard font, and
// one unreferenced binary stream of pseudo-random bytes (standing in for the images and
// fonts of a real manual) that makes up the size. The cross-reference table gives every
// object's true offset, so readers open it without repairing it.
class PdfDocument {
 public:
  // REQUIRES: title holds no parentheses or backslashes.
  explicit PdfDocument(std::string_view title) : title_(title) {}

  // The smallest size Write() accepts.
  uint64_t MinSize() const;

  // Appends exactly `size` bytes. REQUIRES: size >= MinSize().
  void Write(uint64_t size, RandomSource* rng, ByteSink* sink) const;

 private:
  std::string_view title_;
};

}  // namespace tarvenix

#endif  // EXAMPLES_TARVENIX_PDF_DOCUMENT_H_
