#include "examples/tarvenix/pdf_document.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tarvenix {
namespace {

int Digits(uint64_t v) {
  int n = 1;
  while (v >= 10) {
    v /= 10;
    ++n;
  }
  return n;
}

struct Layout {
  std::string head;               // header and objects 1 to 5
  std::vector<uint64_t> offsets;  // of objects 1 to 5
};

Layout Head(std::string_view title) {
  Layout l;
  l.head = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
  std::string content = "BT /F1 28 Tf 72 740 Td (" + std::string(title) + ") Tj ET\n";
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  int number = 1;
  for (const std::string& body : objects) {
    l.offsets.push_back(l.head.size());
    l.head += std::to_string(number++) + " 0 obj\n" + body + "\nendobj\n";
  }
  return l;
}

constexpr std::string_view kStreamEnd = "\nendstream\nendobj\n";
// "xref", the subsection line, 7 entries of 20 bytes, the trailer up to startxref's value.
constexpr uint64_t kXrefSize = 5 + 4 + 7 * 20;
constexpr std::string_view kTrailer = "trailer\n<< /Size 7 /Root 1 0 R >>\nstartxref\n";
constexpr std::string_view kEof = "\n%%EOF\n";

uint64_t StreamHeadSize(uint64_t length) {
  return std::string_view("6 0 obj\n<< /Length ").size() + Digits(length) +
         std::string_view(" >>\nstream\n").size();
}

}  // namespace

uint64_t PdfDocument::MinSize() const {
  uint64_t head = Head(title_).head.size();
  uint64_t xref_at = head + StreamHeadSize(0) + kStreamEnd.size();
  return xref_at + kXrefSize + kTrailer.size() + Digits(xref_at) + kEof.size();
}

void PdfDocument::Write(uint64_t size, RandomSource* rng, ByteSink* sink) const {
  Layout l = Head(title_);
  // The stream's length and the cross-reference offset are written in decimal, so the
  // fixed part depends on their digit counts: try each pair of counts until one fits.
  // Where a count changes, no pair fits exactly; up to three spare line ends after the
  // end marker, which readers ignore, bridge that gap.
  uint64_t length = 0, xref_at = 0, spare = 0;
  bool found = false;
  for (int dl = 1; dl <= 20 && !found; ++dl) {
    for (int dx = 1; dx <= 20 && !found; ++dx) {
      for (uint64_t e = 0; e <= 3 && !found; ++e) {
        uint64_t fixed = l.head.size() + (StreamHeadSize(0) - 1 + dl) + kStreamEnd.size() +
                         kXrefSize + kTrailer.size() + dx + kEof.size() + e;
        if (fixed > size) continue;
        uint64_t n = size - fixed;
        uint64_t at = l.head.size() + StreamHeadSize(n) + n + kStreamEnd.size();
        if (Digits(n) == dl && Digits(at) == dx) {
          length = n;
          xref_at = at;
          spare = e;
          found = true;
        }
      }
    }
  }
  sink->Append(l.head);
  sink->Append("6 0 obj\n<< /Length " + std::to_string(length) + " >>\nstream\n");
  sink->AppendRandom(length, rng);
  sink->Append(kStreamEnd);
  std::string xref = "xref\n0 7\n0000000000 65535 f \n";
  char entry[32];
  for (uint64_t offset : l.offsets) {
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                  static_cast<unsigned long long>(offset));
    xref += entry;
  }
  std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                static_cast<unsigned long long>(l.head.size()));
  xref += entry;
  xref.append(kTrailer);
  xref += std::to_string(xref_at);
  xref.append(kEof);
  xref.append(spare, '\n');
  sink->Append(xref);
}

}  // namespace tarvenix
