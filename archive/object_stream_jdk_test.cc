// The codec against a real JDK: the test harness under archive/testdata/java
// reads what this codec writes with java.io.ObjectInputStream, and writes the
// same records and the JDK collections with ObjectOutputStream for this codec
// to read. Both sides print the canonical dump of archive/java_dump.h.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/collections.h"
#include "archive/conditions_record.h"
#include "archive/java_dump_test_support.h"
#include "archive/java_harness_test_support.h"
#include "archive/langpacks_record.h"
#include "archive/object_stream_reader.h"
#include "archive/object_stream_writer.h"
#include "common/test_support.h"

namespace tarvenix {
namespace {

// Runs the harness in a JVM of its own. The first argument is the command: "write" with a target
// directory, or "dump" with a list of files. Callers check exit_code themselves before they use
// the output.
test::ProcessResult RunHarness(std::vector<std::string> args) {
  std::vector<std::string> argv = {test::JdkPath("bin/java"), "-cp", TARVENIX_OBJECT_STREAM_HARNESS,
                                   "harness.ObjectStreamHarness"};
  argv.insert(argv.end(), args.begin(), args.end());
  return test::RunProcess(argv);
}

// What the harness's "dump" prints for one file.
std::string CppDump(const std::string& name, const std::string& bytes) {
  // The heading carries the file's last path component, not its full path: a file passed as
  // <dir>/cpp-info is expected under "== cpp-info".
  return "== " + name + "\n" + DumpObjectStream(bytes);
}

// Plain equality unless a specialization below loosens it. A specialization has to be declared
// before Kind is instantiated for its type, so new ones belong up here.
template <typename T>
bool SameRecord(const T& a, const T& b) {
  return a == b;
}

// Properties come back in the JDK's hash order.
using Pairs = std::vector<std::pair<std::string, std::string>>;
// Takes the pairs by value, so sorting leaves the record's own order alone; the decoded record is
// encoded again after the comparison and must keep the order it was read in.
Pairs Sorted(Pairs pairs) {
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}
template <>
bool SameRecord(const VarsRecord& a, const VarsRecord& b) {
  return Sorted(a.entries) == Sorted(b.entries);
}
// The variables alone are compared without regard to order; packs still have to be equal as they
// stand.
template <>
bool SameRecord(const InstallationInformation& a, const InstallationInformation& b) {
  return a.packs == b.packs && Sorted(a.variables) == Sorted(b.variables);
}

// Hides the C++ type of a record behind two functions, so that different record types fit in one
// list and go through the same loops.
struct RecordKind {
  std::string name;  // the file the harness writes
  // The C++ fixture's bytes.
  std::function<bool(std::string*, std::string*)> encode_fixture;
  // Decodes the bytes, compares with the fixture, and writes the decoded
  // record again.
  std::function<bool(const std::string&, std::string*, std::string*)> decode;
  // The JDK's stream depends on hash order (Properties).
  bool hash_ordered;
};

// Binds a fixture and its codec pair into the two functions of a RecordKind. T has to agree in all
// three arguments, so a fixture cannot be paired with another type's codec. The fixture is held by
// shared_ptr, so copies of the functions refer to one object.
template <typename T>
RecordKind Kind(std::string name, T fixture, bool (*encode)(const T&, std::string*, std::string*),
                bool (*decode)(std::string_view, T*, std::string*), bool hash_ordered = false) {
  auto shared = std::make_shared<T>(std::move(fixture));
  return RecordKind{
      name,
      [shared, encode](std::string* out, std::string* err) { return encode(*shared, out, err); },
      [shared, encode, decode, name](const std::string& bytes, std::string* again,
                                     std::string* err) {
        // The braces value-initialize the record, so a plain member does not start out
        // indeterminate.
        T record{};
        if (!decode(bytes, &record, err)) return false;
        if (!SameRecord(record, *shared)) {
          *err = name + ": decoded record differs from the fixture";
          return false;
        }
        // Encodes the decoded record and not the fixture, so the caller can compare the result
        // with the very bytes that were read.
        return encode(record, again, err);
      },
      hash_ordered};
}

// Each name is also the file name looked up in the harness's output, so the two have to change
// together. The kinds that pass true, vars and installationinformation, are the ones whose
// comparison ignores the order of variables. The rules, dynconditions and installerrequirements
// kinds run with empty collections.
std::vector<RecordKind> RecordKinds() {
  return {
      Kind("info", test::FixtureInfo(), EncodeInfo, DecodeInfo),
      Kind("vars", test::FixtureVars(), EncodeVars, DecodeVars, true),
      Kind("panelsOrder", test::FixturePanels(), EncodePanels, DecodePanels),
      Kind("GUIPrefs", test::FixtureGuiPrefs(), EncodeGuiPrefs, DecodeGuiPrefs),
      Kind("ConsolePrefs", ConsolePrefsRecord{true}, EncodeConsolePrefs, DecodeConsolePrefs),
      Kind("dynvariables", test::FixtureDynamicVariables(), EncodeDynamicVariables,
           DecodeDynamicVariables),
      Kind("customData", test::FixtureCustomData(), EncodeCustomData, DecodeCustomData),
      Kind("langpacks.info", std::vector<std::string>{"eng"}, EncodeLangpacks, DecodeLangpacks),
      Kind("rules", OpaqueEntries{}, EncodeRules, DecodeRules),
      Kind("dynconditions", std::vector<JavaOpaque>{}, EncodeDynamicConditions,
           DecodeDynamicConditions),
      Kind("installerrequirements", std::vector<JavaOpaque>{}, EncodeInstallerRequirements,
           DecodeInstallerRequirements),
      Kind("packs.info", test::FixtureCatalogue(), EncodePackCatalogue, DecodePackCatalogue),
      Kind("installationinformation", test::FixtureInstallationInformation(),
           EncodeInstallationInformation, DecodeInstallationInformation, true),
  };
}

// Samples without a record codec of their own: the generic stream reader decodes them, and the
// last test also builds them again from their contents. Each name must match a file that the
// harness's "write" leaves next to the records.
const char* const kCollectionSamples[] = {
    "coll-arraylist",
    "coll-hashset",
    "coll-hashmap-0",
    "coll-hashmap-12",
    "coll-hashmap-13",
    "coll-hashmap-100",
    "coll-linkedhashmap-10649",
    "coll-treemap",
    "coll-hashtable-8",
    "coll-hashtable-9",
    "coll-hashtable-40",
    "coll-properties-0",
    "coll-properties-3",
    "coll-properties-70",
    "coll-file",
    "coll-enum",
};

// The tests share one temporary directory. Its jdk part is filled by a single harness run before
// the first test, and files written by this codec go beside it with the prefix "cpp-". A test must
// leave the jdk files as they are, since the others read them too.
class ObjectStreamJdkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Has to come before the harness run, because JdkDir() goes through dir_.
    dir_ = new test::TempDir();
    test::ProcessResult written = RunHarness({"write", JdkDir()});
    ASSERT_EQ(written.exit_code, 0) << written.err;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string JdkDir() { return dir_->Path("jdk"); }
  static std::string JdkFile(const std::string& name) { return dir_->Path("jdk/" + name); }
  static std::string CppFile(const std::string& name) { return dir_->Path("cpp-" + name); }

  static test::TempDir* dir_;
};

test::TempDir* ObjectStreamJdkTest::dir_ = nullptr;

// One harness call dumps all the files, so the expected text is put together in the same order as
// the arguments and the two outputs are compared whole.
TEST_F(ObjectStreamJdkTest, JdkReadsWhatTheCodecWrites) {
  std::vector<std::string> args = {"dump"};
  std::string expected;
  for (const RecordKind& kind : RecordKinds()) {
    std::string bytes, err;
    ASSERT_TRUE(kind.encode_fixture(&bytes, &err)) << kind.name << ": " << err;
    test::WriteFile(CppFile(kind.name), bytes);
    args.push_back(CppFile(kind.name));
    expected += CppDump("cpp-" + kind.name, bytes);
  }
  test::ProcessResult dumped = RunHarness(args);
  ASSERT_EQ(dumped.exit_code, 0) << dumped.err;
  EXPECT_EQ(dumped.out, expected);
}

// Checks up to three things per kind: the decoded record equals the fixture (inside decode), the
// decoded record encodes to the JDK's bytes, and, where no hash order is involved, the fixture
// encodes to those bytes as well.
TEST_F(ObjectStreamJdkTest, RecordsTheJdkWritesDecodeToTheFixtures) {
  for (const RecordKind& kind : RecordKinds()) {
    const std::string jdk = test::ReadFile(JdkFile(kind.name));
    std::string again, err;
    ASSERT_TRUE(kind.decode(jdk, &again, &err)) << kind.name << ": " << err;
    // Written again from the decoded record, the stream is the JDK's own.
    EXPECT_EQ(again, jdk) << kind.name;
    // A fixture may list its pairs in another order than the JDK's hash order, so for such kinds
    // equal bytes are asked of the decoded record alone.
    if (!kind.hash_ordered) {
      std::string ours;
      ASSERT_TRUE(kind.encode_fixture(&ours, &err)) << kind.name << ": " << err;
      EXPECT_EQ(ours, jdk) << kind.name;
    }
  }
}

// Both sides dump the same JDK-written files, collections included, so a difference points to how
// this codec reads a stream and not to how it writes one.
TEST_F(ObjectStreamJdkTest, CodecReadsWhatTheJdkWritesAsTheJdkDoes) {
  std::vector<std::string> args = {"dump"};
  std::string expected;
  std::vector<std::string> names;
  for (const RecordKind& kind : RecordKinds()) names.push_back(kind.name);
  for (const char* sample : kCollectionSamples) names.push_back(sample);
  for (const std::string& name : names) {
    args.push_back(JdkFile(name));
    expected += CppDump(name, test::ReadFile(JdkFile(name)));
  }
  test::ProcessResult dumped = RunHarness(args);
  // Stops here when the harness failed, so that its error output is shown and not a comparison
  // with a partial dump.
  ASSERT_EQ(dumped.exit_code, 0) << dumped.err;
  EXPECT_EQ(dumped.out, expected);
}

// The same collection made anew by the builders of archive/collections.h.
JavaRef Rebuild(const JavaRef& value, std::string* err) {
  // The type name picks the decoder and builder. The elements are reused as they are; the
  // collection around them is what gets made anew. A null result means that decoding failed, with
  // the reason in *err.
  const std::string type = JavaTypeName(value);
  std::vector<JavaRef> elements;
  JavaEntries entries;
  std::string path;
  if (type == kArrayListClassName) {
    return DecodeArrayList(value, &elements, err) ? MakeArrayList(elements) : nullptr;
  }
  if (type == kHashSetClassName) {
    return DecodeHashSet(value, &elements, err) ? MakeHashSet(elements) : nullptr;
  }
  if (type == kFileClassName) return DecodeFile(value, &path, err) ? MakeFile(path) : nullptr;
  // Enum constants share no class name to compare with, so they are recognized by kind. The
  // descriptor is made again from the class name alone.
  if (const JavaEnumConstant* constant = value->AsEnum()) {
    return MakeJavaEnum(MakeEnumClassDesc(constant->desc->name), constant->name);
  }
  if (!DecodeMap(value, &entries, err)) return nullptr;
  if (type == kHashMapClassName) return MakeHashMap(entries);
  if (type == kLinkedHashMapClassName) return MakeLinkedHashMap(entries);
  if (type == kTreeMapClassName) return MakeTreeMap(entries);
  if (type == kHashtableClassName) return MakeHashtable(entries);
  // Properties is what remains after the named types. A new map type needs its own line above, or
  // it would be rebuilt as Properties.
  return MakeProperties(entries);
}

TEST_F(ObjectStreamJdkTest, CollectionsAreRebuiltByteForByte) {
  for (const char* sample : kCollectionSamples) {
    const std::string jdk = test::ReadFile(JdkFile(sample));
    JavaRef value;
    std::string bytes, err;
    ASSERT_TRUE(DecodeObjectStream(jdk, &value, &err)) << sample << ": " << err;
    ASSERT_TRUE(EncodeObjectStream(value, &bytes, &err)) << sample << ": " << err;
    // This first comparison shows that reading and writing lose nothing, so a mismatch further
    // down lies with the decoders and builders of the collections.
    EXPECT_EQ(bytes, jdk) << sample << ": decoded and written again";
    // The builders get just the contents, so whatever else the stream holds must be derived from
    // them. A HashMap's stream, for one, also carries its bucket count, which MakeHashMap has to
    // work out from the entries.
    JavaRef rebuilt = Rebuild(value, &err);
    ASSERT_NE(rebuilt, nullptr) << sample << ": " << err;
    ASSERT_TRUE(EncodeObjectStream(rebuilt, &bytes, &err)) << sample << ": " << err;
    EXPECT_EQ(bytes, jdk) << sample << ": rebuilt";
  }
}

}  // namespace
}  // namespace tarvenix
