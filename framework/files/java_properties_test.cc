/*
 * Checks the properties parser on in-memory text, with one table of inputs that must parse to an
 * exact map and one list of inputs that must fail with an exact message. The file-reading function
 * is not exercised.
 */
#include "framework/files/java_properties.h"

#include <gtest/gtest.h>

namespace tarvenix {
namespace {

using Map = std::map<std::string, std::string>;

TEST(JavaPropertiesTest, ReadsAsTheRuntimeDoes) {
  struct Case {
    const char* label;
    std::string text;
    Map expected;
  };
  // Backslashes are doubled for C++, so `\\\n` is one backslash and a line end. In "escapes", the
  // `q` after `\xa9` also ends the hex escape; a hex digit there would be absorbed into it.
  const Case cases[] = {
      {"separators",
       "a=1\nb:2\nc 3\nd = 4\ne\t:\t5\n",
       {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}}},
      {"only the first separator splits", "k=a=b:c\n", {{"k", "a=b:c"}}},
      {"comments and blank lines", "# c\n! c\n   \n  # indented\nk=v\n", {{"k", "v"}}},
      {"key without value", "alone\nempty=\n", {{"alone", ""}, {"empty", ""}}},
      {"line ends", "a=1\r\nb=2\rc=3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
      {"continuation skips leading blanks",
       "k=one \\\n    two\\\n three\n",
       {{"k", "one twothree"}}},
      {"a comment sign on a continuation line is text", "k=a\\\n#b\n", {{"k", "a#b"}}},
      {"even backslashes do not continue", "k=a\\\\\nl=b\n", {{"k", "a\\"}, {"l", "b"}}},
      {"escapes", "k\\ ey\\=x=t\\tn\\nu\\u00e9\\q\n", {{"k ey=x", "t\tn\nu\xc3\xa9q"}}},
      {"later key wins", "version=1\nversion=2\n", {{"version", "2"}}},
      {"value keeps inner and trailing blanks", "k = a b  \n", {{"k", "a b  "}}},
  };
  for (const Case& c : cases) {
    Map out;
    std::string err;
    // ASSERT leaves the whole test at the first input that fails to parse, while a wrong map below
    // lets later cases run.
    ASSERT_TRUE(ParseJavaProperties(c.text, &out, &err)) << c.label << ": " << err;
    EXPECT_EQ(out, c.expected) << c.label;
  }
}

TEST(JavaPropertiesTest, MalformedUnicodeEscapeFails) {
  // Too few characters, a bad third digit, and a bad escape in the key rather than the value.
  for (const char* text : {"k=\\u12", "k=\\u12g4\n", "k\\uZZZZ=v"}) {
    Map out;
    std::string err;
    EXPECT_FALSE(ParseJavaProperties(text, &out, &err)) << text;
    EXPECT_EQ(err, "Malformed \\uxxxx encoding.") << text;
  }
}

}  // namespace
}  // namespace tarvenix
