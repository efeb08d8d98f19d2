// Feeds arbitrary bytes to the welcome page's XHTML reader and checks what it
// promises whatever the page: it ends, and when the page is UTF-8 the text is
// too, neighbouring runs differ in style, and a character at either edge of a
// run gives that run's link.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "panels/xhtml_text.h"

namespace {

// Whether `text` is well-formed UTF-8 (no surrogates, nothing past U+10FFFF).
bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xE  ? 3
                    : (c >> 3) == 0x1E ? 4
                                       : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t code = length == 1 ? c : c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < shortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

size_t Characters(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

bool SameLink(const std::string* a, const std::string* b) {
  return a == nullptr || b == nullptr ? a == b : *a == *b;
}

// Runs asked at each end of the text.
constexpr size_t kRunsAsked = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  const tarvenix::StyledText styled = tarvenix::ParseXhtml(page);
  const std::string plain = styled.Plain();
  if (IsUtf8(page) && (!IsUtf8(plain) || !IsUtf8(styled.title))) std::abort();
  for (size_t i = 1; i < styled.runs.size(); ++i) {
    if (styled.runs[i].style == styled.runs[i - 1].style) std::abort();
  }
  for (const tarvenix::TextRun& run : styled.runs) {
    if (run.text.empty()) std::abort();
  }
  // A click lands on a run's first or last character as readily as on its
  // middle: both must give that run's link. Asking at every offset would make
  // each input quadratic in its length for no fault the edges cannot show.
  size_t start = 0;
  for (size_t i = 0; i < styled.runs.size(); ++i) {
    const tarvenix::TextRun& run = styled.runs[i];
    const size_t characters = Characters(run.text);
    if (characters > 0 && (i < kRunsAsked || i + kRunsAsked >= styled.runs.size())) {
      const std::string* expected = run.style.link.empty() ? nullptr : &run.style.link;
      if (!SameLink(styled.LinkAt(start), expected) ||
          !SameLink(styled.LinkAt(start + characters - 1), expected)) {
        std::abort();
      }
    }
    start += characters;
  }
  if (styled.LinkAt(start) != nullptr) std::abort();
  return 0;
}
