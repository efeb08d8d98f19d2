/*
 * Tests the object stream writer from several sides: against streams spelled out byte by byte, by
 * counting how often a string occurs in the output, by provoking errors, and by reading streams
 * and writing them again. Expected strings are built with Utf, which adds the length prefix, and
 * Count finds them in the encoded bytes. Where sharing matters, the tests use the same node twice
 * or build separate equal nodes, since the writer tells these cases apart.
 */
#include "archive/object_stream_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/collections.h"
#include "archive/console_prefs_record.h"
#include "archive/java_harness_test_support.h"
#include "archive/langpacks_record.h"
#include "archive/object_stream_format.h"
#include "archive/object_stream_reader.h"

namespace tarvenix {
namespace {

// Each search restarts one byte after the last hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

// A string as the stream carries it: 2-byte length, then the bytes.
std::string Utf(const std::string& text) {
  // The braces build a string of two chars, high byte first, so "eng" becomes 00 03 65 6E 67. The
  // length is the plain byte count, so this agrees with the writer only for text that modified
  // UTF-8 leaves unchanged.
  return std::string{static_cast<char>(text.size() >> 8), static_cast<char>(text.size())} + text;
}

TEST(ObjectStreamWriterTest, ConsolePrefsAndLanguageListAreByteExact) {
  // Literals that contain a zero byte pass an explicit length, because the string would otherwise
  // end at the first NUL. Whoever edits such a literal must adjust its count.
  const std::string console_prefs =
      std::string("\xac\xed\x00\x05\x73\x72", 6) + Utf("com.izforge.izpack.api.data.ConsolePrefs") +
      std::string("\x3f\x53\xf5\xb5\x3c\x20\x91\x8b\x02\x00\x01\x5a", 12) +
      Utf("enableConsoleReader") + "\x78\x70\x01";
  const std::string langpacks =
      std::string("\xac\xed\x00\x05\x73\x72", 6) + Utf("java.util.ArrayList") +
      std::string("\x78\x81\xd2\x1d\x99\xc7\x61\x9d\x03\x00\x01\x49", 12) + Utf("size") +
      std::string("\x78\x70\x00\x00\x00\x01", 6) + std::string("\x77\x04\x00\x00\x00\x01\x74", 7) +
      Utf("eng") + "\x78";
  // Catches a miscounted literal before the comparisons run: 6 + 42 + 12 + 21 + 3 bytes make 84.
  ASSERT_EQ(console_prefs.size(), 84u);
  // The pieces are 6 + 21 + 12 + 6 + 6 + 7 + 5 + 1 bytes.
  ASSERT_EQ(langpacks.size(), 64u);

  std::string out, err;
  ASSERT_TRUE(EncodeConsolePrefs(ConsolePrefsRecord{true}, &out, &err)) << err;
  EXPECT_EQ(out, console_prefs);
  ASSERT_TRUE(EncodeLangpacks({"eng"}, &out, &err)) << err;
  EXPECT_EQ(out, langpacks);

  ConsolePrefsRecord prefs;
  // Decodes the bytes written by hand, not the encoder's output, so reading is tested even when a
  // comparison above has failed.
  ASSERT_TRUE(DecodeConsolePrefs(console_prefs, &prefs, &err)) << err;
  EXPECT_TRUE(prefs.enable_console_reader);
  std::vector<std::string> languages;
  ASSERT_TRUE(DecodeLangpacks(langpacks, &languages, &err)) << err;
  EXPECT_EQ(languages, std::vector<std::string>{"eng"});
}

TEST(ObjectStreamWriterTest, SharesByHandleOnlyWhereAJdkWould) {
  JavaClassDescPtr pair = MakeClassDesc(
      "test.Pair", 1, kScSerializable,
      {ObjectField("a", "Ljava/lang/String;"), ObjectField("b", "Ljava/lang/String;")});
  JavaClassDescPtr color = MakeEnumClassDesc("test.Color");
  // This one node goes into the list twice, whereas each MakeJavaString("equal") below makes a
  // node of its own.
  JavaRef same_string = MakeJavaString("same");
  JavaRef same_object = JavaObjectBuilder(pair).SetString("a", "x").Build();
  std::vector<JavaRef> elements = {
      same_string,
      same_string,
      MakeJavaString("equal"),
      MakeJavaString("equal"),
      MakeJavaEnum(color, "RED"),
      MakeJavaEnum(color, "RED"),  // another node, the same constant
      same_object,
      same_object,
      JavaObjectBuilder(pair).SetString("a", "x").Build(),
  };
  std::string bytes, err;
  ASSERT_TRUE(EncodeObjectStream(MakeArrayList(elements), &bytes, &err)) << err;

  // The counts show how often a string was written out in full; a back reference holds only a tag
  // and a handle and adds nothing.
  EXPECT_EQ(Count(bytes, Utf("test.Pair")), 1u);           // descriptor once per stream
  EXPECT_EQ(Count(bytes, Utf("Ljava/lang/String;")), 1u);  // type names shared by value
  EXPECT_EQ(Count(bytes, Utf("RED")), 1u);                 // a constant is written once
  EXPECT_EQ(Count(bytes, Utf("equal")), 2u);               // equal strings are not shared

  JavaRef decoded;
  ASSERT_TRUE(DecodeObjectStream(bytes, &decoded, &err)) << err;
  std::vector<JavaRef> back;
  ASSERT_TRUE(DecodeArrayList(decoded, &back, &err)) << err;
  ASSERT_EQ(back.size(), elements.size());
  // Comparing two refs compares node identity, so these lines check the sharing itself, while
  // JavaDeepEquals looks at the content.
  EXPECT_EQ(back[0], back[1]);
  EXPECT_NE(back[2], back[3]);
  // Two nodes went in and one comes back, because the second constant was written as a reference
  // to the first.
  EXPECT_EQ(back[4], back[5]);
  EXPECT_EQ(back[6], back[7]);
  EXPECT_NE(back[6], back[8]);
  EXPECT_TRUE(JavaDeepEquals(back[6], back[8]));
}

TEST(ObjectStreamWriterTest, EnumNameIsANewStringEvenWhenEqualToAnEarlierOne) {
  // A JDK writes an enum constant's name with a handle of its own, never as a
  // reference to an equal string written before.
  JavaRef name = MakeJavaString("RED");
  std::string bytes, err;
  // The string element comes first in the list, so an equal string with a handle already exists
  // when the constant's name is written.
  ASSERT_TRUE(EncodeObjectStream(
      MakeArrayList({name, MakeJavaEnum(MakeEnumClassDesc("test.Color"), "RED")}), &bytes, &err))
      << err;
  EXPECT_EQ(Count(bytes, Utf("RED")), 2u);
}

TEST(ObjectStreamWriterTest, RejectsWhatTheSubsetCannotCarry) {
  // one_int and other_a differ only in their serial version, 1 against 2, which is enough to make
  // the descriptors conflict.
  JavaClassDescPtr one_int =
      MakeClassDesc("test.A", 1, kScSerializable, {PrimitiveField('I', "v")});
  JavaClassDescPtr other_a =
      MakeClassDesc("test.A", 2, kScSerializable, {PrimitiveField('I', "v")});
  JavaClassDescPtr holder =
      MakeClassDesc("test.Holder", 1, kScSerializable, {ObjectField("next", "Ljava/lang/Object;")});

  auto wrong_type = std::make_shared<JavaNode>(
      JavaNode{JavaObject{one_int, {JavaClassData{{JavaValue(int64_t{1})}, {}}}}});
  auto missing_class_data = std::make_shared<JavaNode>(JavaNode{JavaObject{one_int, {}}});
  auto data_without_write_method = std::make_shared<JavaNode>(JavaNode{
      JavaObject{one_int, {JavaClassData{{JavaValue(int32_t{1})}, {JavaBlockData{"x"}}}}}});
  JavaRef deep;
  // Wraps an empty ref in seventy lists. An element is written one level deeper than its list, so
  // the outermost list has depth 0 and the 66th, at depth 65, exceeds the limit of 64.
  for (int i = 0; i < 70; ++i) deep = MakeArrayList({deep});

  // error is a fragment that must occur somewhere in the message, so the text around it may
  // change.
  struct Case {
    const char* label;
    JavaRef value;
    const char* error;
  };
  // The string of 65536 bytes and the block of 256 are each one byte over their limit.
  const Case cases[] = {
      {"string too long", MakeJavaString(std::string(65536, 'x')),
       "string takes 65536 bytes of modified UTF-8; at most 65535 fit"},
      {"not UTF-8", MakeJavaString(std::string("a\xff")), "string is not valid UTF-8"},
      {"long block",
       JavaObjectBuilder(ArrayListClassDesc())
           .AddBlock(kArrayListClassName, std::string(256, 'b'))
           .Build(),
       "block data of 256 bytes; at most 255 fit"},
      {"value of the wrong type", wrong_type, "value of the wrong type for field v"},
      {"class data missing", missing_class_data, "has data for 0 classes, its hierarchy has 1"},
      {"data without write method", data_without_write_method,
       "class test.A has write method data but no write method"},
      {"two descriptors for one class",
       MakeArrayList({JavaObjectBuilder(one_int).Build(), JavaObjectBuilder(other_a).Build()}),
       "class test.A occurs with two different descriptors"},
      {"nesting too deep", deep, "contents nested deeper than 64"},
  };
  // EncodeObjectStream makes a new writer for each case, so no handle or class descriptor carries
  // over; the two cases with test.A descriptors in conflict must therefore sit in one list.
  for (const Case& c : cases) {
    std::string out, err;
    EXPECT_FALSE(EncodeObjectStream(c.value, &out, &err)) << c.label;
    EXPECT_NE(err.find(c.error), std::string::npos) << c.label << ": " << err;
  }

  // A NUL takes two bytes in modified UTF-8, so this fits as UTF-8 but not once encoded.
  std::string out, err;
  EXPECT_FALSE(EncodeObjectStream(MakeJavaString(std::string(40000, '\0')), &out, &err));
  EXPECT_NE(err.find("takes 80000 bytes"), std::string::npos) << err;

  // An object that contains itself.
  auto cycle = std::make_shared<JavaNode>(
      JavaNode{JavaObject{holder, {JavaClassData{{JavaValue(JavaRef())}, {}}}}});
  // The node now owns a reference to itself, so its use count can't reach zero until the field is
  // cleared again. Writing it registers the node, then reaches it through the field next while it
  // is still in progress.
  std::get<JavaObject>(cycle->value).class_data[0].values[0] = JavaRef(cycle);
  EXPECT_FALSE(EncodeObjectStream(cycle, &out, &err));
  EXPECT_NE(err.find("object of class test.Holder contains itself"), std::string::npos) << err;
  std::get<JavaObject>(cycle->value).class_data[0].values[0] = JavaRef();  // break it for ASan
}

TEST(ObjectStreamWriterTest, GenericRoundTripKeepsValuesAndBytes) {
  std::string catalogue, info, err;
  ASSERT_TRUE(EncodePackCatalogue(test::FixtureCatalogue(), &catalogue, &err)) << err;
  ASSERT_TRUE(EncodeInstallationInformation(test::FixtureInstallationInformation(), &info, &err))
      << err;
  for (const std::string* stream : {&catalogue, &info}) {
    ObjectStreamReader reader(*stream);
    ObjectStreamWriter writer;
    // Supplies the copy pass below, and keeps the nodes alive while the writer identifies them by
    // address.
    std::vector<JavaRef> contents;
    ASSERT_TRUE(reader.ReadHeader(&err)) << err;
    // One writer takes all contents of a stream, because handle numbers run on from one content to
    // the next.
    while (!reader.AtEnd()) {
      JavaRef content;
      ASSERT_TRUE(reader.ReadContent(&content, &err)) << err;
      ASSERT_TRUE(writer.WriteContent(content, &err)) << err;
      contents.push_back(content);
    }
    // References carry handle numbers, so equal bytes also depend on the reader restoring shared
    // nodes and the writer numbering them in the same order.
    EXPECT_EQ(writer.bytes(), *stream);
    // A copy made of new nodes writes the same bytes: sharing inside a value
    // survives the copy.
    ObjectStreamWriter copy_writer;
    for (const JavaRef& content : contents) {
      JavaRef copy = CloneJavaValue(content);
      EXPECT_TRUE(JavaDeepEquals(copy, content));
      ASSERT_TRUE(copy_writer.WriteContent(copy, &err)) << err;
    }
    EXPECT_EQ(copy_writer.bytes(), *stream);
  }
}

}  // namespace
}  // namespace tarvenix
