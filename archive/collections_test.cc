/*
 * Checks the collection builders and decoders against each other and against hand-built objects.
 * Table sizes are compared with fixed numbers, built values are decoded again, and malformed
 * objects are put together directly with JavaObjectBuilder, which lets a field and its block
 * disagree. The malformed ones run from one table: each goes to a decoder picked by its type name,
 * has to be refused, and must give a message containing the expected text.
 */
#include "archive/collections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace tarvenix {
namespace {

// The brace list makes a string of exactly four chars, zeros included. Negative counts wrap to
// their two's complement bits: -5 becomes FF FF FF FB.
std::string Int32(uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string Float32(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof(bits));
  return Int32(bits);
}

TEST(CollectionsTest, TableSizesFollowTheJdk) {
  // The cases the records meet; the JDK test compares many more sizes byte
  // for byte.
  EXPECT_EQ(HashMapBucketCount(0), 16);
  // The special case for an empty map: 3/4 of its 16 buckets would be 12.
  EXPECT_EQ(HashMapThreshold(0), 0);
  // 12 is the limit at 16 buckets and still fits; 13 is one past it.
  EXPECT_EQ(HashMapBucketCount(12), 16);
  EXPECT_EQ(HashMapBucketCount(13), 32);
  // 8192 buckets hold 6144 entries, too few, so the table doubles once more.
  EXPECT_EQ(HashMapBucketCount(10649), 16384);
  EXPECT_EQ(HashMapThreshold(10649), 12288);
  // 11 * 0.75 is cut to 8, so a ninth entry leads to 2 * 11 + 1 buckets.
  EXPECT_EQ(HashtableBucketCount(8), 11);
  EXPECT_EQ(HashtableBucketCount(9), 23);
  EXPECT_EQ(PropertiesBucketCount(0), 3);
  // 93 + 3 + 3 is already odd, so nothing is taken off.
  EXPECT_EQ(PropertiesBucketCount(70), 99);
}

TEST(CollectionsTest, BuildsAndDecodesEachClass) {
  std::string err;
  std::vector<JavaRef> elements;
  // The null is an element in its own right and has to come back in its place.
  ASSERT_TRUE(DecodeArrayList(MakeArrayList({MakeJavaString("a"), nullptr}), &elements, &err));
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(*elements[0]->AsString(), "a");
  EXPECT_EQ(elements[1], nullptr);

  ASSERT_TRUE(DecodeHashSet(MakeHashSet({MakeJavaString("s")}), &elements, &err)) << err;
  EXPECT_EQ(elements.size(), 1u);

  std::vector<std::pair<std::string, std::string>> pairs;
  // LinkedHashMap and Properties test more than the others here, as their pairs lie in the
  // superclass's part of the object.
  for (JavaRef map : {MakeHashMap({{MakeJavaString("k"), MakeJavaString("v")}}),
                      MakeLinkedHashMap({{MakeJavaString("k"), MakeJavaString("v")}}),
                      MakeTreeMap({{MakeJavaString("k"), MakeJavaString("v")}}),
                      MakeHashtable({{MakeJavaString("k"), MakeJavaString("v")}}),
                      MakeProperties({{"k", "v"}})}) {
    ASSERT_TRUE(DecodeStringMap(map, &pairs, &err)) << JavaTypeName(map) << ": " << err;
    EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{{"k", "v"}}));
  }

  std::string path;
  ASSERT_TRUE(DecodeFile(MakeFile("/a b/c"), &path, &err)) << err;
  EXPECT_EQ(path, "/a b/c");
}

TEST(CollectionsTest, PrimitiveDataMayRunAcrossBlocks) {
  // A JDK splits primitive data at any point; the capacity here comes in two
  // blocks of two bytes.
  JavaRef list = JavaObjectBuilder(ArrayListClassDesc())
                     .SetInt("size", 1)
                     .AddBlock(kArrayListClassName, std::string("\0\0", 2))
                     .AddBlock(kArrayListClassName, std::string("\0\1", 2))
                     .AddContent(kArrayListClassName, MakeJavaString("x"))
                     .Build();
  std::vector<JavaRef> elements;
  std::string err;
  // ReadInt takes two bytes from each block and ends exactly on "x". If the used-up block were not
  // stepped over, ReadObject would find primitive data instead.
  ASSERT_TRUE(DecodeArrayList(list, &elements, &err)) << err;
  ASSERT_EQ(elements.size(), 1u);
}

TEST(CollectionsTest, RejectsInconsistentCollections) {
  // Sets the size field and adds the items as they are, so that count, capacity and elements can
  // contradict each other.
  auto list = [](int32_t size, std::vector<JavaAnnotationItem> data) {
    JavaObjectBuilder b(ArrayListClassDesc());
    b.SetInt("size", size);
    for (auto& item : data) {
      if (auto* block = std::get_if<JavaBlockData>(&item)) {
        b.AddBlock(kArrayListClassName, block->bytes);
      } else {
        b.AddContent(kArrayListClassName, std::get<JavaRef>(item));
      }
    }
    return b.Build();
  };
  // Leaves out the threshold, which DecodeMap does not read, and fixes the bucket count at 16,
  // which has no effect on the result.
  auto hash_map = [](float load_factor, int32_t count) {
    return JavaObjectBuilder(HashMapClassDesc())
        .SetFloat("loadFactor", load_factor)
        .AddBlock(kHashMapClassName, Int32(16) + Int32(count))
        .Build();
  };
  auto hash_set = [](int32_t capacity, float load_factor, int32_t count) {
    return JavaObjectBuilder(HashSetClassDesc())
        .AddBlock(kHashSetClassName, Int32(capacity) + Float32(load_factor) + Int32(count))
        .Build();
  };
  JavaRef x = MakeJavaString("x");
  struct Case {
    const char* label;
    JavaRef value;
    // Part of the message is enough, as the loop searches for it.
    const char* error;
  };
  // In the "zz" case the block has six bytes: ReadInt takes four, and the two left over make the
  // element read fail. The serial version case needs no block, since ObjectOf refuses it before
  // any is read.
  const Case cases[] = {
      {"null", nullptr, "expected a java.util.ArrayList, found null"},
      {"other class", MakeHashSet({}), "expected a java.util.ArrayList, found java.util.HashSet"},
      {"negative size", list(-1, {JavaBlockData{Int32(0)}}), "negative element count -1"},
      {"more elements counted than written", list(0x7fffffff, {JavaBlockData{Int32(1)}, x}),
       "write method data ends before all elements"},
      {"no capacity", list(0, {}), "ends before its primitive data"},
      {"element where data is expected", list(1, {x}), "ends before its primitive data"},
      {"element read inside a block", list(1, {JavaBlockData{Int32(1) + "zz"}, x}),
       "primitive data where an element is expected"},
      {"map load factor NaN", hash_map(std::nanf(""), 0), "illegal load factor"},
      {"map load factor zero", hash_map(0, 0), "illegal load factor"},
      {"map count negative", hash_map(0.75f, -5), "negative element count -5"},
      {"map pairs missing", hash_map(0.75f, 1), "ends before all elements"},
      {"set capacity negative", hash_set(-1, 0.75f, 0), "negative capacity -1"},
      {"set load factor negative", hash_set(16, -1, 0), "illegal load factor"},
      {"properties with defaults",
       JavaObjectBuilder(PropertiesClassDesc())
           .SetFloat("loadFactor", 0.75f)
           .SetRef("defaults", MakeProperties(JavaEntries{}))
           .AddBlock(kHashtableClassName, Int32(3) + Int32(0))
           .Build(),
       "java.util.Properties with defaults is not supported"},
      {"tree map with comparator",
       JavaObjectBuilder(TreeMapClassDesc())
           .SetRef("comparator", MakeFile("/"))
           .AddBlock(kTreeMapClassName, Int32(0))
           .Build(),
       "java.util.TreeMap with a comparator is not supported"},
      {"file without separator", JavaObjectBuilder(FileClassDesc()).SetString("path", "/").Build(),
       "ends before its primitive data"},
      {"file without path",
       JavaObjectBuilder(FileClassDesc()).AddBlock(kFileClassName, std::string("\0/", 2)).Build(),
       "path is null, not a string"},
      {"other serial version",
       JavaObjectBuilder(MakeClassDesc("java.util.ArrayList", 1, 3, {PrimitiveField('I', "size")}))
           .Build(),
       "found a different version of it"},
  };
  for (const Case& c : cases) {
    std::string err;
    std::vector<JavaRef> elements;
    JavaEntries entries;
    std::string path;
    bool ok;
    const std::string type = JavaTypeName(c.value);
    // The HashSet of the "other class" case must reach DecodeArrayList; DecodeHashSet would accept
    // it as a valid empty set.
    if (type == kHashSetClassName && std::string(c.label) != "other class") {
      ok = DecodeHashSet(c.value, &elements, &err);
    } else if (type == kFileClassName) {
      ok = DecodeFile(c.value, &path, &err);
    } else if (type.find("Map") != std::string::npos || type == kPropertiesClassName) {
      // "Map" matches the HashMap and TreeMap names, while Properties has to be named on its own.
      ok = DecodeMap(c.value, &entries, &err);
    } else {
      // Lists land here, and so does null, whose type name matches none of the tests above.
      ok = DecodeArrayList(c.value, &elements, &err);
    }
    EXPECT_FALSE(ok) << c.label;
    EXPECT_NE(err.find(c.error), std::string::npos) << c.label << ": " << err;
  }
}

TEST(CollectionsTest, FileTakesAForeignSeparator) {
  // The block holds 00 5C, the char for a backslash, so both backslashes become slashes while the
  // drive letter and colon stay.
  JavaRef file = JavaObjectBuilder(FileClassDesc())
                     .SetString("path", "C:\\dir\\file")
                     .AddBlock(kFileClassName, std::string("\0\\", 2))
                     .Build();
  std::string path, err;
  ASSERT_TRUE(DecodeFile(file, &path, &err)) << err;
  EXPECT_EQ(path, "C:/dir/file");
}

}  // namespace
}  // namespace tarvenix
