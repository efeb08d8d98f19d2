/*
 * Tests the decoder on byte streams built by hand and on the output of the project's encoders. A
 * stream holds a single top-level content, so tests that need several contents wrap them in an
 * ArrayList built by ArrayListHead, whose descriptor and list take handles 0 and 1; contents added
 * to it count from 2. Rejections are checked by part of the message, so rewording an error in the
 * reader means changing the expectation here. The other tests cover the depth and hierarchy
 * limits, the entry budget, node sharing and truncated input.
 */
#include "archive/object_stream_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/collections.h"
#include "archive/installation_information.h"
#include "archive/java_harness_test_support.h"
#include "archive/object_stream_bytes_test_support.h"
#include "archive/object_stream_writer.h"

namespace tarvenix {
namespace {

using test::StreamBytes;

constexpr uint64_t kArrayListSerial = static_cast<uint64_t>(kArrayListSerialVersion);

// An ArrayList of `size` elements up to its first element: handle 0 is its
// class descriptor, handle 1 the list.
StreamBytes ArrayListHead(uint32_t size) {
  // Flags 0x03 include the write-method bit, so the reader expects an annotation after the size
  // field. It begins with a four-byte block that repeats the size and is left open: the caller
  // appends the elements and then the end tag, unless the test is meant to fail earlier.
  StreamBytes b;
  b.Header()
      .U8(kTcObject)
      .ClassDesc("java.util.ArrayList", kArrayListSerial, 0x03, 1)
      .Field('I', "size")
      .ClassDescEnd()
      .U32(size)
      .U8(kTcBlockData)
      .U8(4)
      .U32(size);
  return b;
}

// Builds lists one inside another, with a null in the innermost. The first brings the class
// descriptor and the others refer to it as handle 0, so a list level adds one level of nesting to
// the reader's count.
std::string NestedLists(int depth) {
  StreamBytes b = ArrayListHead(1);
  for (int i = 1; i < depth; ++i) {
    b.U8(kTcObject).Ref(0).U32(1).U8(kTcBlockData).U8(4).U32(1);
  }
  b.U8(kTcNull);
  // Every list has an annotation of its own to close, hence one end tag per level.
  for (int i = 0; i < depth; ++i) b.U8(kTcEndBlockData);
  return b.str();
}

// Many of these streams simply stop after the bytes under test, because the reader gives up at the
// first problem. The class with 0xFFFF fields, for example, has no field data at all: the count is
// refused before any field is read.
TEST(ObjectStreamReaderTest, RejectsMalformedAndUnsupportedInput) {
  struct Case {
    const char* label;
    // Handle numbers in the cases follow the reader's order. After ArrayListHead, the string "x"
    // is handle 2. Where an object of class "A" comes first, its descriptor is handle 0 and is
    // registered before its fields and superclass, so Ref(0) within it finds an entry instead of
    // failing as never assigned.
    std::string bytes;
    // Some expectations depend on the order of the reader's checks. Flags 0x0C lack the
    // serializable bit too, yet the externalizable message is expected as that test runs first;
    // 0x22 has the serializable bit and so gets as far as the check for unknown bits.
    const char* error;  // expected substring
  };
  // The header takes four bytes, so a content appended to it has its tag at offset 4. A malformed
  // string is expected at offset 5, since the reader reports the position of the string's length.
  const std::string header = StreamBytes().Header().str();
  // Literals with a zero byte in the middle are given an explicit length, because construction
  // from a plain char pointer would stop at that zero and drop the rest.
  std::vector<Case> cases = {
      {"empty", "", "offset 0: stream ends 4 bytes early"},
      {"bad magic", std::string("\xac\xee\x00\x05\x70", 5), "offset 0: bad magic 0xacee"},
      {"bad version", std::string("\xac\xed\x00\x04\x70", 5),
       "offset 2: unsupported stream version 4"},
      {"no content", header, "offset 4: stream ends 1 bytes early"},
      {"unknown tag", header + "\x6f", "offset 4: unknown tag 0x6f"},
      {"array", header + "\x75", "array (tag 0x75) is not supported"},
      {"class object", header + "\x76", "class object (tag 0x76) is not supported"},
      {"reset", header + "\x79", "reset (tag 0x79) is not supported"},
      {"long block", header + "\x7a", "long block data (tag 0x7a) is not supported"},
      {"exception", header + "\x7b", "exception (tag 0x7b) is not supported"},
      {"long string", header + "\x7c", "long string (tag 0x7c) is not supported"},
      {"end of block as value", header + "\x78", "end of block data where a value is expected"},
      {"block as value", header + "\x77\x00", "block data where a value is expected"},
      {"class descriptor as value", StreamBytes().Header().ClassDesc("A", 1, 2, 0).str(),
       "class descriptor where a value is expected"},
      {"handle never assigned", StreamBytes().Header().Ref(0).str(),
       "offset 4: reference to handle 0x007e0000, which was never assigned"},
      {"handle below the base", StreamBytes().Header().U8(kTcReference).U32(1).str(),
       "reference to handle 0x00000001, which was never assigned"},
      {"reference to a class descriptor as value", ArrayListHead(1).Ref(0).U8(0x78).str(),
       "reference to a class descriptor where a value is expected"},
      {"reference to a string as class descriptor",
       ArrayListHead(2).String("x").U8(kTcObject).Ref(2).str(),
       "reference to a string where a class descriptor is expected"},
      {"reference to a string as enum class", ArrayListHead(2).String("x").U8(kTcEnum).Ref(2).str(),
       "reference to a string where a class descriptor is expected"},
      {"reference to the object being read", ArrayListHead(1).Ref(1).U8(0x78).str(),
       "reference to an object whose fields are still being read"},
      {"superclass is the descriptor itself",
       StreamBytes().Header().U8(kTcObject).ClassDesc("A", 1, 2, 0).U8(0x78).Ref(0).str(),
       "reference to a class descriptor that is still being read"},
      {"null class descriptor", header + "\x73\x70", "null where a class descriptor is expected"},
      {"proxy class descriptor", header + "\x73\x7d", "proxy class descriptor"},
      {"huge field count", StreamBytes().Header().U8(kTcObject).ClassDesc("A", 1, 2, 0xFFFF).str(),
       "65535 fields can't fit"},
      {"externalizable", StreamBytes().Header().U8(kTcObject).ClassDesc("A", 1, 0x0C, 0).str(),
       "class A: externalizable classes are not supported"},
      {"not serializable", StreamBytes().Header().U8(kTcObject).ClassDesc("A", 1, 0x00, 0).str(),
       "lack serializable"},
      {"unknown flag", StreamBytes().Header().U8(kTcObject).ClassDesc("A", 1, 0x22, 0).str(),
       "unsupported flags 0x22"},
      {"unknown type code",
       StreamBytes().Header().U8(kTcObject).ClassDesc("A", 1, 2, 1).Field('X', "x").str(),
       "unknown field type code 0x58"},
      {"primitive after object field",
       StreamBytes()
           .Header()
           .U8(kTcObject)
           .ClassDesc("A", 1, 2, 2)
           .ObjectField("a", "Ljava/lang/String;")
           .Field('I', "b")
           .str(),
       "primitive field b after an object field"},
      {"field declared twice",
       StreamBytes()
           .Header()
           .U8(kTcObject)
           .ClassDesc("A", 1, 2, 2)
           .Field('I', "a")
           .Field('Z', "a")
           .str(),
       "field a declared twice"},
      {"type name against type code",
       StreamBytes().Header().U8(kTcObject).ClassDesc("A", 1, 2, 1).ObjectField("a", "I").str(),
       "doesn't match its type code"},
      {"type name that is no string",
       StreamBytes().Header().U8(kTcObject).ClassDesc("A", 1, 2, 1).U8('L').Utf("a").U8(0x70).str(),
       "expected a field's type name, found tag 0x70"},
      {"type name referring to a class descriptor",
       StreamBytes().Header().U8(kTcObject).ClassDesc("A", 1, 2, 1).U8('L').Utf("a").Ref(0).str(),
       "reference to a class descriptor where a field's type name is expected"},
      {"class annotation",
       StreamBytes().Header().U8(kTcObject).ClassDesc("A", 1, 2, 0).U8(kTcBlockData).str(),
       "class annotations are not supported"},
      {"enum class with a field",
       StreamBytes().Header().U8(kTcEnum).ClassDesc("E", 0, 0x12, 1).Field('I', "x").str(),
       "enum class with fields"},
      {"object of an enum class",
       StreamBytes().Header().U8(kTcObject).ClassDesc("E", 0, 0x12, 0).ClassDescEnd().str(),
       "enum constants use tag 0x7e"},
      {"enum constant of an ordinary class",
       StreamBytes().Header().U8(kTcEnum).ClassDesc("A", 1, 2, 0).ClassDescEnd().String("X").str(),
       "class A, which is not an enum"},
      {"enum name as a reference",
       StreamBytes().Header().U8(kTcEnum).ClassDesc("E", 0, 0x12, 0).ClassDescEnd().Ref(0).str(),
       "expected a new string (tag 0x74), found tag 0x71"},
      {"malformed modified UTF-8", header + std::string("\x74\x00\x01\x80", 4),
       "offset 5: malformed modified UTF-8"},
      {"four-byte UTF-8 sequence", header + std::string("\x74\x00\x04\xf0\x9f\x98\x80", 7),
       "malformed modified UTF-8"},
      {"bytes after the content", header + "\x70\x70", "offset 5: 1 bytes after"},
      {"nesting too deep", NestedLists(70), "contents nested deeper than 64"},
  };
  for (const Case& c : cases) {
    JavaRef content;
    std::string err;
    EXPECT_FALSE(DecodeObjectStream(c.bytes, &content, &err)) << c.label;
    // Failing is not enough: a stream refused for a different reason than the one named in the
    // case would show up here.
    EXPECT_NE(err.find(c.error), std::string::npos) << c.label << ": " << err;
  }
}

// The lists sit at depths 0 to 29 and the null at depth 30, below the limit of 64, so nesting by
// itself is not refused. The stream is also closed properly, so it decodes to its end.
TEST(ObjectStreamReaderTest, NestingJustWithinTheLimitIsRead) {
  JavaRef content;
  std::string err;
  EXPECT_TRUE(DecodeObjectStream(NestedLists(30), &content, &err)) << err;
}

TEST(ObjectStreamReaderTest, RejectsClassHierarchiesDeeperThanTheLimit) {
  // Each element's class extends the previous element's class by reference,
  // so the hierarchy grows without any nesting of the stream.
  const int kClasses = 70;
  StreamBytes b = ArrayListHead(kClasses);
  // Class Ci has no fields, so an element takes exactly two handles: 2 + 2i for its descriptor and
  // 3 + 2i for the object.
  uint32_t next_handle = 2;
  // A negative value marks the first class, which has no predecessor to extend and gets a null
  // superclass.
  int32_t previous_desc = -1;
  for (int i = 0; i < kClasses; ++i) {
    b.U8(kTcObject).ClassDesc("C" + std::to_string(i), 1, 2, 0).U8(kTcEndBlockData);
    if (previous_desc < 0) {
      b.U8(kTcNull);
    } else {
      b.Ref(previous_desc);
    }
    previous_desc = next_handle;
    next_handle += 2;  // the descriptor and the object
  }
  // The list is never closed because the reader doesn't get that far. Ci has a chain of i + 1
  // classes, so C63 reaches 64 and is accepted, and C64 with 65 is the first to be refused.
  JavaRef content;
  std::string err;
  EXPECT_FALSE(DecodeObjectStream(b.str(), &content, &err));
  EXPECT_NE(err.find("class C64: class hierarchy deeper than 64"), std::string::npos) << err;
}

TEST(ObjectStreamReaderTest, BoundsObjectsPerInputByte) {
  // A 60-class hierarchy costs nothing per object once its descriptor can be
  // referenced; objects of it must not take memory out of proportion.
  const int kClasses = 60;
  const int kObjects = 4000;
  StreamBytes b = ArrayListHead(kObjects);
  uint32_t handle = 2;
  for (int i = 0; i < kClasses; ++i) {
    b.U8(kTcObject).ClassDesc("C" + std::to_string(i), 1, 2, 0).U8(kTcEndBlockData);
    if (i == 0) {
      b.U8(kTcNull);
    } else {
      // At this point handle is the number the current descriptor is about to receive, so two less
      // is the previous class's descriptor.
      b.Ref(handle - 2);
    }
    handle += 2;
  }
  // After the loop handle is 122, so all these objects refer to 120, the descriptor of C59. Each
  // takes 6 bytes, which adds 12 entries to the budget, but uses 60. Together the 3940 objects
  // would need 236400 entries, while a stream of about 25000 bytes allows some 54000.
  for (int i = kClasses; i < kObjects; ++i) b.U8(kTcObject).Ref(handle - 2);
  b.U8(kTcEndBlockData);
  JavaRef content;
  std::string err;
  EXPECT_FALSE(DecodeObjectStream(b.str(), &content, &err));
  EXPECT_NE(err.find("too many objects for the stream's size"), std::string::npos) << err;
}

TEST(ObjectStreamReaderTest, ResolvesBackReferencesToTheSameNode) {
  // One string and one object, each followed by a reference to it.
  StreamBytes b = ArrayListHead(4);
  // The string is handle 2, the descriptor of A is 3 and its object 4. The field is an int, so
  // there is no type name string to take a handle in between.
  b.String("x").Ref(2);
  b.U8(kTcObject).ClassDesc("A", 7, 2, 1).Field('I', "v").ClassDescEnd().U32(42).Ref(4);
  b.U8(kTcEndBlockData);
  JavaRef content;
  std::string err;
  ASSERT_TRUE(DecodeObjectStream(b.str(), &content, &err)) << err;
  std::vector<JavaRef> elements;
  ASSERT_TRUE(DecodeArrayList(content, &elements, &err)) << err;
  ASSERT_EQ(elements.size(), 4u);
  EXPECT_EQ(*elements[0]->AsString(), "x");
  // Compares the references, not the contents: a reader that made a second, equal node for the
  // back-reference would fail here.
  EXPECT_EQ(elements[0], elements[1]);
  ASSERT_NE(elements[2]->AsObject(), nullptr);
  EXPECT_EQ(std::get<int32_t>(*elements[2]->AsObject()->FindField("v")), 42);
  EXPECT_EQ(elements[2], elements[3]);
}

TEST(ObjectStreamReaderTest, EveryTruncationOfARecordIsAnError) {
  // Records of every shape, kept small since each prefix is read anew: two
  // panels (the second refers to the first's descriptors and enum constant),
  // the pack with the linked file, and an installation information file of
  // two packs and a few variables.
  std::vector<PackInfoRecord> catalogue = {test::FixtureCatalogue().back()};
  std::vector<PanelRecord> panels = test::FixturePanels();
  // Two panels are enough to have the second one use back-references, and they keep the quadratic
  // cost of reading every prefix low.
  panels.resize(2);
  InstallationInformation installed;
  installed.packs = {catalogue[0].pack, catalogue[0].pack};
  installed.variables = {{"INSTALL_PATH", "/opt/t"}, {"APP_NAME", "Tarvenix"}};
  std::vector<std::string> streams(5);
  std::string err;
  ASSERT_TRUE(EncodeInfo(test::FixtureInfo(), &streams[0], &err)) << err;
  ASSERT_TRUE(EncodePanels(panels, &streams[1], &err)) << err;
  ASSERT_TRUE(EncodeGuiPrefs(test::FixtureGuiPrefs(), &streams[2], &err)) << err;
  ASSERT_TRUE(EncodeDynamicVariables(test::FixtureDynamicVariables(), &streams[3], &err)) << err;
  ASSERT_TRUE(EncodePackCatalogue(catalogue, &streams[4], &err)) << err;
  for (const std::string& stream : streams) {
    // Stops short of the full length, as the whole stream is valid. Length 0 is included and fails
    // in the header.
    for (size_t length = 0; length < stream.size(); ++length) {
      JavaRef content;
      // Cleared so that a message left from the previous length can't satisfy the check below.
      err.clear();
      ASSERT_FALSE(DecodeObjectStream(stream.substr(0, length), &content, &err)) << length;
      // A search from the end limited to position 0 can only match at the start, so this tests for
      // a prefix.
      ASSERT_EQ(err.rfind("offset ", 0), 0u) << length << ": " << err;
    }
  }
  std::string two_contents;
  ASSERT_TRUE(EncodeInstallationInformation(installed, &two_contents, &err)) << err;
  // The same check through the decoder for installation information, where the expected message
  // has the file's name in front of the reader's offset.
  for (size_t length = 0; length < two_contents.size(); ++length) {
    InstallationInformation partial;
    err.clear();
    ASSERT_FALSE(DecodeInstallationInformation(two_contents.substr(0, length), &partial, &err))
        << length;
    ASSERT_EQ(err.rfind(".installationinformation: offset ", 0), 0u) << length << ": " << err;
  }
}

}  // namespace
}  // namespace tarvenix
