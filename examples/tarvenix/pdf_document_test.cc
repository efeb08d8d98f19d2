#include "examples/tarvenix/pdf_document.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace tarvenix {
namespace {

// Checks what a reader relies on: the startxref value leads to the table, each table
// entry to its object, and the binary stream's /Length to its end. Returns "" or the
// first problem.
std::string CheckStructure(const std::string& pdf) {
  if (pdf.rfind("%PDF-1.4\n", 0) != 0) return "no header";
  size_t eof = pdf.rfind("%%EOF\n");
  if (eof == std::string::npos || pdf.find_first_not_of('\n', eof + 6) != std::string::npos) {
    return "no end marker at the end";
  }
  size_t sx = pdf.rfind("startxref\n");
  if (sx == std::string::npos) return "no startxref";
  uint64_t xref = std::strtoull(pdf.c_str() + sx + 10, nullptr, 10);
  if (pdf.compare(xref, 9, "xref\n0 7\n") != 0) return "startxref misses the table";
  for (int obj = 1; obj <= 6; ++obj) {
    uint64_t at = std::strtoull(pdf.c_str() + xref + 9 + 20 * obj, nullptr, 10);
    std::string head = std::to_string(obj) + " 0 obj\n";
    if (pdf.compare(at, head.size(), head) != 0) {
      return "entry " + std::to_string(obj) + " misses its object";
    }
    if (obj == 6) {
      size_t length_at = pdf.find("/Length ", at) + 8;
      uint64_t length = std::strtoull(pdf.c_str() + length_at, nullptr, 10);
      size_t data = pdf.find(">>\nstream\n", at) + 10;
      if (pdf.compare(data + length, 18, "\nendstream\nendobj\n") != 0) {
        return "stream /Length does not reach endstream";
      }
      if (data + length + 18 != xref) return "bytes between the stream and the table";
    }
  }
  return "";
}

TEST(PdfDocumentTest, EverySizeIsExactAndConsistent) {
  PdfDocument doc("Tarvenix User Manual");
  const uint64_t min = doc.MinSize();
  std::vector<uint64_t> sizes;
  // The stream's length and the table's offset change digit counts inside these ranges.
  for (uint64_t s = min; s < min + 3000; ++s) sizes.push_back(s);
  for (uint64_t base : {uint64_t{10000}, uint64_t{100000}}) {
    for (uint64_t s = base - 600; s < base + 100; ++s) sizes.push_back(s);
  }
  for (uint64_t size : sizes) {
    RandomSource rng(size);
    StringSink sink;
    doc.Write(size, &rng, &sink);
    ASSERT_EQ(sink.data().size(), size);
    std::string problem = CheckStructure(sink.data());
    ASSERT_EQ(problem, "") << "size " << size;
  }
}

TEST(PdfDocumentTest, PageShowsTheTitle) {
  PdfDocument doc("Software License Agreement");
  RandomSource rng(1);
  StringSink sink;
  doc.Write(5000, &rng, &sink);
  EXPECT_NE(sink.data().find("(Software License Agreement) Tj"), std::string::npos);
}

}  // namespace
}  // namespace tarvenix
