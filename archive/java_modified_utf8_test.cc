/*
 * Checks the two converters with a table that is run in both directions and with lists of inputs
 * to accept or refuse.
 */
#include "archive/java_modified_utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvenix {
namespace {

TEST(JavaModifiedUtf8Test, ConvertsBothWays) {
  struct Case {
    const char* label;
    // These are std::string and not char pointers so that the row with a NUL keeps its full
    // length.
    std::string utf8;
    std::string modified;
  };
  // One literal is split before its b because a hex escape takes in every hex digit that follows.
  const Case cases[] = {
      {"ascii", "abc", "abc"},
      {"NUL as two bytes", std::string("a\0b", 3),
       "a\xc0\x80"
       "b"},
      {"two and three bytes", "\xc3\xa9\xe2\x98\x83", "\xc3\xa9\xe2\x98\x83"},
      {"beyond the BMP as a surrogate pair", "\xf0\x9d\x84\x9e", "\xed\xa0\xb4\xed\xb4\x9e"},
      {"unpaired surrogate kept", "\xed\xa0\xb4x", "\xed\xa0\xb4x"},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(Utf8ToModifiedUtf8(c.utf8, &out)) << c.label;
    EXPECT_EQ(out, c.modified) << c.label;
    ASSERT_TRUE(ModifiedUtf8ToUtf8(c.modified, &out)) << c.label;
    EXPECT_EQ(out, c.utf8) << c.label;
  }
}

TEST(JavaModifiedUtf8Test, AcceptsWhatAJdkAcceptsAndNothingElse) {
  std::string out;
  // A JDK's readUTF takes a raw NUL and overlong forms.
  EXPECT_TRUE(ModifiedUtf8ToUtf8(std::string("\0", 1), &out));
  EXPECT_EQ(out, std::string("\0", 1));
  EXPECT_TRUE(ModifiedUtf8ToUtf8("\xc1\x81", &out));
  EXPECT_EQ(out, "A");
  // In turn: a stray continuation byte, two cut-off sequences, a wrong continuation byte, a 4-byte
  // form and an invalid lead byte.
  for (const char* bad : {"\x80", "\xc3", "\xe2\x98", "\xc3\x41", "\xf0\x9d\x84\x9e", "\xff"}) {
    EXPECT_FALSE(ModifiedUtf8ToUtf8(bad, &out)) << bad;
  }
  // Overlong forms are refused in this direction, as is F4 90 80 80, which would be U+110000.
  for (const char* bad : {"\xff", "\xc0\x80", "\xe0\x80\x80", "\xf4\x90\x80\x80", "\xc3"}) {
    EXPECT_FALSE(Utf8ToModifiedUtf8(bad, &out)) << bad;
  }
}

}  // namespace
}  // namespace tarvenix
