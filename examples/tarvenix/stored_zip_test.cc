/*
 * Checks the archive writers from outside by running the unzip program on their output, so unzip
 * must be installed. Three tests cover making an archive, growing one to exact sizes, and refusing
 * input that cannot be grown; the first two write each archive to check.zip in a temporary
 * directory and compare what unzip extracts.
 */
#include "examples/tarvenix/stored_zip.h"

#include <gtest/gtest.h>

#include <map>

#include "common/test_support.h"

namespace tarvenix {
namespace {

using test::RunProcess;
using test::TempDir;

// Returns what reached the sink even when the call fails, so that tests can see that nothing was
// written. The fixed seed makes every run pad with the same bytes.
std::string Pad(const std::string& zip, const std::string& name, uint64_t target, bool* ok,
                std::string* err) {
  RandomSource rng(3);
  StringSink sink;
  *ok = WritePaddedZip(zip, "base.zip", name, target, &rng, &sink, err);
  return sink.Take();
}

// unzip is the oracle: it checks every entry's CRC and both headers of each entry.
void ExpectUnzipAccepts(const TempDir& dir, const std::string& bytes,
                        const std::map<std::string, std::string>& entries) {
  test::WriteFile(dir.Path("check.zip"), bytes);
  auto test = RunProcess({"unzip", "-tq", dir.Path("check.zip")});
  EXPECT_EQ(test.exit_code, 0) << test.out << test.err;
  for (const auto& [name, data] : entries) {
    auto r = RunProcess({"unzip", "-p", dir.Path("check.zip"), name});
    EXPECT_EQ(r.exit_code, 0) << name << r.err;
    EXPECT_EQ(r.out, data) << name;
  }
}

TEST(StoredZipTest, MadeArchiveHoldsItsEntries) {
  TempDir dir;
  std::map<std::string, std::string> entries = {
      {"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n\r\n"},
      {"a/b.bin", std::string("\0\1\2\xff", 4)},
      {"empty", ""},
  };
  ExpectUnzipAccepts(dir, MakeStoredZip({entries.begin(), entries.end()}), entries);
}

TEST(StoredZipTest, PaddingReachesEveryTargetAndKeepsTheEntries) {
  TempDir dir;
  const std::string base = MakeStoredZip({{"keep.txt", "kept as it was\n"}});
  const std::string name = "resources/filler.bin";
  const uint64_t min = base.size() + StoredEntryOverhead(name);
  // The targets give 0, 1, 4095 and 1000000 bytes of filler: an empty entry, a single byte, a
  // length that is not a multiple of 8 (511 * 8 + 7), and one that needs four of the CRC loop's
  // 262144-byte chunks.
  for (uint64_t target : {min, min + 1, min + 4095, min + 1000000}) {
    SCOPED_TRACE(target);
    bool ok = false;
    std::string err;
    std::string padded = Pad(base, name, target, &ok, &err);
    ASSERT_TRUE(ok) << err;
    EXPECT_EQ(padded.size(), target);
    EXPECT_EQ(padded.substr(0, 20), base.substr(0, 20));
    ExpectUnzipAccepts(dir, padded, {{"keep.txt", "kept as it was\n"}});
    // check.zip is still the padded archive that ExpectUnzipAccepts has just written. The filler
    // must be listed last.
    auto list = RunProcess({"unzip", "-Z1", dir.Path("check.zip")});
    EXPECT_EQ(list.out, "keep.txt\n" + name + "\n");
  }
}

TEST(StoredZipTest, RefusesWhatItCannotGrowFaithfully) {
  const std::string base = MakeStoredZip({{"a", "x"}});
  // The edits below count back from the end of a 22-byte end record without a comment: its field
  // at offset 12 is 10 bytes from the end, and the one at offset 4 is 18.
  std::string with_comment = base;
  with_comment[with_comment.size() - 2] = 3;  // comment length
  with_comment += "abc";
  std::string zip64 = base;
  zip64.replace(zip64.size() - 10, 4, "\xff\xff\xff\xff");  // directory size
  std::string second_disk = base;
  second_disk[second_disk.size() - 18] = 1;  // number of this disk
  struct Case {
    const char* label;
    std::string zip;
    uint64_t target;
    std::string expected;
  } cases[] = {
      {"not an archive", std::string(5000, 'x'), 10000, "base.zip: no ZIP end record"},
      {"empty", "", 10000, "base.zip: no ZIP end record"},
      {"bytes before the archive", "prefix" + base, 10000,
       "base.zip: ZIP central directory is not where the end record says"},
      {"ZIP64", zip64, 10000, "base.zip: ZIP64 archives are not supported"},
      {"second disk", second_disk, 10000, "base.zip: multi-disk ZIP archives are not supported"},
      {"target too small", base, base.size() + 75,
       "base.zip: cannot grow a " + std::to_string(base.size()) + "-byte archive to " +
           std::to_string(base.size() + 75) + " bytes"},
      {"beyond 4 GiB", base, uint64_t{1} << 32, "bytes would need ZIP64 records"},
  };
  // The name "f" costs 78 bytes, so the target of base.size() + 75 is 3 bytes short.
  for (const Case& c : cases) {
    bool ok = true;
    std::string err;
    std::string out = Pad(c.zip, "f", c.target, &ok, &err);
    EXPECT_FALSE(ok) << c.label;
    EXPECT_NE(err.find(c.expected), std::string::npos) << c.label << ": " << err;
    EXPECT_TRUE(out.empty()) << c.label << ": wrote before failing";
  }
  // An archive comment is kept.
  bool ok = false;
  std::string err;
  std::string out = Pad(with_comment, "f", 5000, &ok, &err);
  ASSERT_TRUE(ok) << err;
  EXPECT_EQ(out.size(), 5000u);
  EXPECT_EQ(out.substr(out.size() - 3), "abc");
}

}  // namespace
}  // namespace tarvenix
