/*
 * Tests the text generator through two helpers: one builds a seeded text in memory, the other
 * measures how far zlib shrinks it. The tests check three things over all the dialects: the exact
 * size together with well-formed XML, the compression range, and that the seed alone changes the
 * text.
 */
#include "examples/tarvenix/text_generator.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <pugixml.hpp>

namespace tarvenix {
namespace {

constexpr TextKind kAllKinds[] = {
    TextKind::kDeviceXml, TextKind::kFamiliesXml, TextKind::kParameterXml, TextKind::kCodeTemplate,
    TextKind::kHtml,      TextKind::kPlainText,   TextKind::kBase64};

bool IsXml(TextKind kind) {
  return kind == TextKind::kDeviceXml || kind == TextKind::kFamiliesXml ||
         kind == TextKind::kParameterXml;
}

std::string Generate(TextKind kind, uint64_t size, uint64_t seed) {
  RandomSource rng(seed);
  StringSink sink;
  TextGenerator(kind).Generate(size, &rng, &sink);
  return sink.Take();
}

double DeflateRatio(const std::string& text) {
  // compressBound gives the worst-case length, so the buffer cannot be too small. compress2 then
  // overwrites size with the length really used, which is what the ratio divides by.
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  EXPECT_EQ(
      compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 6),
      Z_OK);
  return static_cast<double>(text.size()) / static_cast<double>(size);
}

// Sizes where the last record only just fits, or only just doesn't, are where an exact
// size is easy to miss; a sweep covers them for every dialect.
TEST(TextGeneratorTest, EverySizeIsExactAndXmlStaysWellFormed) {
  for (TextKind kind : kAllKinds) {
    const uint64_t min = TextGenerator(kind).MinSize();
    std::vector<uint64_t> sizes;
    // Steps of 7 over 2600 bytes give 372 sizes for each dialect, starting at the smallest one
    // Generate() accepts.
    for (uint64_t s = min; s < min + 2600; s += 7) sizes.push_back(s);
    for (uint64_t s : {uint64_t{65536}, uint64_t{65537}, uint64_t{300001}}) sizes.push_back(s);
    for (uint64_t size : sizes) {
      // The size doubles as the seed, so the records vary along the sweep and a failing case can
      // be repeated from its size.
      std::string text = Generate(kind, size, size);
      ASSERT_EQ(text.size(), size) << "kind " << static_cast<int>(kind);
      ASSERT_EQ(text.back(), '\n') << "kind " << static_cast<int>(kind) << ", size " << size;
      if (IsXml(kind)) {
        pugi::xml_document doc;
        pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
        ASSERT_TRUE(r) << "kind " << static_cast<int>(kind) << ", size " << size << ": "
                       << r.description() << " at " << r.offset;
      }
    }
  }
}

// Pack streams are deflated, and the installer's size depends on how well each kind of
// file compresses: databases several times, keys hardly at all.
TEST(TextGeneratorTest, CompressesLikeItsKindOfFile) {
  struct Case {
    TextKind kind;
    // Bounds on original size over deflated size. Base64 carries 6 bits in each 8-bit character,
    // so random data in it shrinks by about 8/6 = 1.33, inside 1.2 to 1.4.
    double low, high;
  } cases[] = {
      {TextKind::kDeviceXml, 5, 10},    {TextKind::kFamiliesXml, 5, 10},
      {TextKind::kParameterXml, 5, 10}, {TextKind::kCodeTemplate, 5, 10},
      {TextKind::kHtml, 5, 10},         {TextKind::kPlainText, 2.5, 5},
      {TextKind::kBase64, 1.2, 1.4},
  };
  for (const Case& c : cases) {
    double ratio = DeflateRatio(Generate(c.kind, 1 << 20, 5));
    EXPECT_GE(ratio, c.low) << "kind " << static_cast<int>(c.kind);
    EXPECT_LE(ratio, c.high) << "kind " << static_cast<int>(c.kind);
  }
}

TEST(TextGeneratorTest, SeedDecidesTheText) {
  for (TextKind kind : kAllKinds) {
    EXPECT_EQ(Generate(kind, 20000, 9), Generate(kind, 20000, 9));
    EXPECT_NE(Generate(kind, 20000, 9), Generate(kind, 20000, 10));
  }
}

}  // namespace
}  // namespace tarvenix
