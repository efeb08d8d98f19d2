/*
 * Tests resource lookup against a small archive written for each test, and text decoding on its
 * own. The fixture writes and opens the archive; the tests then build Resources objects with
 * different locales over the same reader. The texts stored in the entries say which variant they
 * are, so comparing the text shows which candidate was chosen. The decoding test needs no archive
 * and calls DecodeText directly.
 */
#include "archive/resources.h"

#include <gtest/gtest.h>

#include "archive/resources_encoding.h"
#include "archive/zip_test_support.h"
#include "common/test_support.h"

namespace tarvenix {
namespace {

class ResourcesTest : public ::testing::Test {
 protected:
  // The entry "a" has all three variants, "b" lacks the country and "c" has only the bare name, so
  // each fallback step can be seen. The x/ entries lie outside resources/ and need a leading
  // slash. The last one holds the byte E9, which is Latin-1 but not well-formed UTF-8.
  void SetUp() override {
    test::WriteArchiveFile(dir_.Path("installer"), "launcher",
                           {
                               {"resources/a_usa", "a country"},
                               {"resources/a_eng", "a language"},
                               {"resources/a", "a bare"},
                               {"resources/b_eng", "b language"},
                               {"resources/b", "b bare"},
                               {"resources/c", "c bare"},
                               {"resources/CustomLangPack.xml_eng", "<langpack/>"},
                               {"x/root.txt_eng", "root language"},
                               {"x/root.txt", "root bare"},
                               {"resources/latin1.txt", "caf\xe9"},
                           });
    std::string err;
    reader_ = ZipReader::Open(dir_.Path("installer"), &err);
    // A fatal failure in SetUp keeps the test body from running, so the tests can dereference
    // reader_ without checking it.
    ASSERT_TRUE(reader_) << err;
  }

  test::TempDir dir_;
  // Optional because the archive exists only after SetUp has written it. Declared after dir_, so
  // it is destroyed before the directory object.
  std::optional<ZipReader> reader_;
};

TEST_F(ResourcesTest, TriesCountryThenLanguageThenBareName) {
  // For example, "b" with eng and USA first tries resources/b_usa, which does not exist, and then
  // finds resources/b_eng. The failure rows show that the message names the language variant but
  // not the country one.
  struct Case {
    ResourceLocale locale;
    std::string name;
    std::string found;  // the text, or the whole failure message
  } cases[] = {
      {{"eng", "USA"}, "a", "a country"},
      {{"eng", "usa"}, "a", "a country"},
      {{"eng", ""}, "a", "a language"},
      {{"deu", "DEU"}, "a", "a bare"},
      {{"eng", "USA"}, "b", "b language"},
      {{"eng", "GBR"}, "c", "c bare"},
      {{"", ""}, "b", "b bare"},
      {{"eng", ""}, "CustomLangPack.xml", "<langpack/>"},
      {{"eng", ""}, "/x/root.txt", "root language"},
      {{"", ""}, "/x/root.txt", "root bare"},
      {{"eng", ""}, "missing", "Cannot find named resource: 'missing' AND 'missing_eng'"},
      {{"eng", "USA"}, "missing", "Cannot find named resource: 'missing' AND 'missing_eng'"},
      {{"", ""}, "missing", "Cannot find named resource: 'missing'"},
      {{"", "USA"}, "missing", "Cannot find named resource: 'missing'"},
      // The archive root is not searched for bare names.
      {{"", ""}, "x/root.txt", "Cannot find named resource: 'x/root.txt'"},
  };
  for (const Case& c : cases) {
    Resources resources(*reader_, c.locale);
    std::string text, err;
    bool ok = resources.GetText(c.name, &text, &err);
    // One comparison serves both outcomes: a lookup that succeeds where a failure is expected puts
    // its text against the message and fails.
    EXPECT_EQ(ok ? text : err, c.found)
        << c.name << " in " << c.locale.language3 << "_" << c.locale.country3;
  }
}

TEST_F(ResourcesTest, StreamsBytesAndDefaults) {
  Resources resources(*reader_, {"eng", ""});
  std::string err;
  auto stream = resources.OpenStream("b", &err);
  ASSERT_TRUE(stream) << err;
  // The stream carries the name of the entry that was found, which shows that the language variant
  // won over the bare name.
  EXPECT_EQ(stream->name(), "resources/b_eng");

  std::string bytes;
  ASSERT_TRUE(resources.GetBytes("latin1.txt", &bytes, &err)) << err;
  EXPECT_EQ(bytes, "caf\xe9");
  // The resource has 4 bytes, one more than the limit given here.
  EXPECT_FALSE(resources.GetBytes("latin1.txt", &bytes, &err, 3));
  EXPECT_EQ(err, "resources/latin1.txt: 4 bytes is more than the limit of 3");

  std::string text;
  // Decoding turns the single byte E9 into the two bytes C3 A9, whereas GetBytes above returned it
  // as stored.
  ASSERT_TRUE(resources.GetText("latin1.txt", &text, &err, "ISO-8859-1")) << err;
  EXPECT_EQ(text, "caf\xc3\xa9");
  EXPECT_EQ(resources.GetTextOr("missing", "fallback"), "fallback");
  EXPECT_EQ(resources.GetTextOr("a", "fallback"), "a language");
  EXPECT_EQ(Resources::FailedToReadMessage("packs.info"), "Failed to read resource: packs.info");
}

TEST(DecodeText, ConvertsToUtf8LikeAJavaReader) {
  // Some literals are split because a hex escape takes in all hex digits that follow: "\xff"
  // joined to "b" would be read as one escape. The surrogate row expects three replacements, since
  // ED does not accept A0 as its second byte and A0 and 80 then each fail alone.
  struct Case {
    std::string encoding;
    std::string in;
    std::string out;
  } cases[] = {
      {"UTF-8", "plain ascii", "plain ascii"},
      {"utf8", "\xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"UTF-8",
       "\xef\xbb\xbf"
       "bom",
       "\xef\xbb\xbf"
       "bom"},
      {"UTF-8",
       "a\xff"
       "b",
       "a\xef\xbf\xbd"
       "b"},                                                              // never valid
      {"UTF-8", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                  // overlong
      {"UTF-8", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate
      {"UTF-8", "x\xe2\x82", "x\xef\xbf\xbd"},                            // cut short
      {"UTF-8",
       "\xe2\x82"
       "A",
       "\xef\xbf\xbd"
       "A"},
      {"ISO-8859-1", "caf\xe9 \xff\x80", "caf\xc3\xa9 \xc3\xbf\xc2\x80"},
      {"ISO8859_1", "\xa9", "\xc2\xa9"},
      {"latin1", "\xe9", "\xc3\xa9"},
      {"US-ASCII", "ok\xe9", "ok\xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    std::string out, err;
    ASSERT_TRUE(DecodeText(c.in, c.encoding, &out, &err)) << c.encoding << ": " << err;
    // PrintToString escapes bytes that are not printable, so a failing row can be read in the log.
    EXPECT_EQ(out, c.out) << c.encoding << " " << ::testing::PrintToString(c.in);
  }
  std::string out, err;
  EXPECT_FALSE(DecodeText("x", "EBCDIC", &out, &err));
  EXPECT_EQ(err, "Unsupported encoding: EBCDIC");
}

}  // namespace
}  // namespace tarvenix
