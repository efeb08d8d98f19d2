// Feeds arbitrary bytes to the Java properties reader, as an "-options" or
// "-defaults-file" from the user would come. What parses must write out to a
// text that parses to the same map and writes out the same again, and a
// comment, whatever it holds, must never add a key. A refusal must say why,
// naming the file.
//
// Input: the properties text, then optionally a NUL byte and the comment.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/files/properties_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view text = input.substr(0, nul);
  const std::string_view comment =
      nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

  tarvenix::PropertiesFile first;
  std::string err;
  if (!tarvenix::PropertiesFile::Parse(text, "fuzz.properties", &first, &err)) {
    if (!err.starts_with("fuzz.properties")) std::abort();
    return 0;
  }
  if (first.ToMap().size() != first.entries().size()) std::abort();  // one entry a key

  const std::string written = first.Serialize(comment);
  for (char c : written) {
    // The writer promises ASCII whatever the reader's character set.
    if (static_cast<unsigned char>(c) > 0x7E || (c < 0x20 && c != '\n')) std::abort();
  }
  tarvenix::PropertiesFile second;
  if (!tarvenix::PropertiesFile::Parse(written, "written.properties", &second, &err)) std::abort();
  if (second.entries() != first.entries()) std::abort();
  if (second.Serialize(comment) != written) std::abort();
  return 0;
}
