/*
 * Checks the ZIP writer both byte by byte against the format's field offsets and by reading its
 * output back with ZipReader, unzip, zipinfo, Python and Java. The WrittenArchive fixture writes
 * one sample archive behind a prefix and keeps its path and bytes in static members, which its
 * tests compare with the entries that went in. The ZipWriter tests build their own archives and
 * cover refused entries, failing input and output, ZIP64 limits and data deflated beforehand.
 * Where a test reads an archive back, it does so only after Finish succeeded and the descriptor
 * was closed. The command-line tools and a JDK have to be installed, since their output and exit
 * codes are asserted.
 */
#include "archive/zip_writer.h"

#include <fcntl.h>
#include <zlib.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "archive/zip_format.h"
#include "archive/zip_reader.h"
#include "archive/zip_test_support.h"
#include "common/scoped_fd.h"
#include "common/test_support.h"

namespace tarvenix {
namespace {

using test::ArchiveLayout;
using test::LayoutOf;
using test::TestEntry;
using test::U16At;
using test::U32At;

// The second is even on purpose to the checks below: DOS times count in steps of two seconds, so
// 22:13:20 survives the round trip exactly, while 22:13:21 would come back one second early.
constexpr int64_t kMtime = 1700000000;  // 2023-11-14 22:13:20 UTC

// Computed with zlib directly, so that expected values do not come from the writer under test. The
// call with a null buffer yields the initial CRC value, and crc32_z takes a size_t length. Empty
// data gives 0, which is what a directory entry must carry.
uint32_t Crc(const std::string& data) {
  return static_cast<uint32_t>(crc32_z(
      crc32(0, nullptr, 0), reinterpret_cast<const unsigned char*>(data.data()), data.size()));
}

// One archive behind a launcher-like prefix, shared by the tests that only read it.
class WrittenArchive : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The path, prefix and entries have to be set
  // before the archive is written from them, and the file is read back last, so file_ holds prefix
  // and archive exactly as they are on disk.
  static void SetUpTestSuite() {
    dir_ = std::make_unique<test::TempDir>();
    path_ = dir_->Path("installer.bin");
    prefix_ = test::LauncherPrefix();
    entries_ = test::SampleEntries();
    test::WriteArchiveFile(path_, prefix_, entries_, kMtime);
    file_ = test::ReadFile(path_);
  }
  // Ends the directory object's life with the suite instead of leaving it to static destruction
  // after main.
  static void TearDownTestSuite() { dir_.reset(); }

  // "name size crc" per file entry, in order, as the oracles below print them.
  static std::string ExpectedListing() {
    // Directories get a line too, for example "META-INF/ 0 0". The CRC is printed as an unsigned
    // decimal, the form in which Python's zlib.crc32 and Java's CRC32.getValue print it, so the
    // outputs can be compared as whole strings.
    std::ostringstream out;
    for (const TestEntry& e : entries_) {
      out << e.name << " " << e.data.size() << " " << Crc(e.data) << "\n";
    }
    return out.str();
  }

  // Static because googletest creates a new fixture object for each test; ordinary members would
  // not carry the archive from one test to the next.
  static std::unique_ptr<test::TempDir> dir_;
  static std::string path_;
  static std::string prefix_;
  static std::vector<TestEntry> entries_;
  static std::string file_;
};
std::unique_ptr<test::TempDir> WrittenArchive::dir_;
std::string WrittenArchive::path_;
std::string WrittenArchive::prefix_;
std::vector<TestEntry> WrittenArchive::entries_;
std::string WrittenArchive::file_;

// Walks the central directory and follows each header to its local header, data and descriptor. In
// the names below, c is the position of a central header, h of a local header, d of a data
// descriptor and e of the end record, all counted from the start of the file.
TEST_F(WrittenArchive, EveryEntryFollowsTheConventions) {
  ArchiveLayout l = LayoutOf(file_);
  ASSERT_EQ(l.archive_start, prefix_.size());
  ASSERT_EQ(l.central.size(), entries_.size());
  // Both headers of each entry are compared with this one pair, since all entries were written
  // with the same time.
  zip::DosDateTime dos = zip::ToDosDateTime(kMtime);

  // Moves to the end of each descriptor in turn, so any gap or overlap between entries shows up at
  // the next local header.
  size_t expected_local = l.archive_start;  // entries lie back to back
  for (size_t i = 0; i < entries_.size(); ++i) {
    SCOPED_TRACE(entries_[i].name);
    const size_t c = l.central[i];
    const bool first = i == 0;
    EXPECT_EQ(U32At(file_, c), zip::kCentralHeaderSignature);
    EXPECT_EQ(U16At(file_, c + 4), 20);  // made by
    EXPECT_EQ(U16At(file_, c + 6), 20);  // needed
    EXPECT_EQ(U16At(file_, c + 8), 0x0808);
    EXPECT_EQ(U16At(file_, c + 10), 8);
    EXPECT_EQ(U16At(file_, c + 12), dos.time);
    EXPECT_EQ(U16At(file_, c + 14), dos.date);
    EXPECT_EQ(U32At(file_, c + 16), Crc(entries_[i].data));
    EXPECT_EQ(U32At(file_, c + 24), entries_[i].data.size());
    EXPECT_EQ(U16At(file_, c + 28), entries_[i].name.size());
    // Length of the extra field. Only the first entry has one: four bytes made of a two-byte ID
    // and a two-byte length of zero.
    EXPECT_EQ(U16At(file_, c + 30), first ? 4 : 0);
    EXPECT_EQ(U16At(file_, c + 32), 0);   // comment
    EXPECT_EQ(U16At(file_, c + 34), 0);   // disk
    EXPECT_EQ(U16At(file_, c + 36), 0);   // internal attributes
    EXPECT_EQ(U32At(file_, c + 38), 0u);  // external attributes
    EXPECT_EQ(file_.substr(c + 46, entries_[i].name.size()), entries_[i].name);
    // The fixed part of a central header is 46 bytes and "META-INF/" has 9, so the marker starts
    // at c + 55. The ID 0xCAFE is stored low byte first, hence fe ca. This relies on the sample
    // entries beginning with "META-INF/".
    if (first) EXPECT_EQ(file_.substr(c + 46 + 9, 4), std::string("\xfe\xca\x00\x00", 4));
    // The compressed size is not known from the input, so it is taken from here, used to find the
    // descriptor, and then confirmed by the descriptor's signature and its own copy of the size.
    const uint32_t compressed = U32At(file_, c + 20);

    // The stored offset counts from the archive's first byte, so the prefix length has to be added
    // to get a position in file_.
    const size_t h = l.archive_start + U32At(file_, c + 42);
    EXPECT_EQ(h, expected_local);
    EXPECT_EQ(U32At(file_, h), zip::kLocalHeaderSignature);
    EXPECT_EQ(U16At(file_, h + 4), 20);
    EXPECT_EQ(U16At(file_, h + 6), 0x0808);
    EXPECT_EQ(U16At(file_, h + 8), 8);
    EXPECT_EQ(U16At(file_, h + 10), dos.time);
    EXPECT_EQ(U16At(file_, h + 12), dos.date);
    // CRC and both sizes are zero here because the header goes out before the data has been
    // deflated; the descriptor behind the data has the real values.
    EXPECT_EQ(U32At(file_, h + 14), 0u);
    EXPECT_EQ(U32At(file_, h + 18), 0u);
    EXPECT_EQ(U32At(file_, h + 22), 0u);
    EXPECT_EQ(U16At(file_, h + 26), entries_[i].name.size());
    EXPECT_EQ(U16At(file_, h + 28), first ? 4 : 0);
    if (first) EXPECT_EQ(file_.substr(h + 30 + 9, 4), std::string("\xfe\xca\x00\x00", 4));
    // A local header has 30 fixed bytes, then the name, then the extra field. For the first entry
    // the data therefore starts at h + 30 + 9 + 4 = h + 43.
    const size_t data = h + 30 + entries_[i].name.size() + (first ? 4 : 0);
    if (entries_[i].name.back() == '/') {
      // Comparing the whole range also pins the compressed size of a directory to two bytes.
      EXPECT_EQ(file_.substr(data, compressed), std::string("\x03\x00", 2));
    }
    const size_t d = data + compressed;
    EXPECT_EQ(U32At(file_, d), zip::kDataDescriptorSignature);
    EXPECT_EQ(U32At(file_, d + 4), Crc(entries_[i].data));
    EXPECT_EQ(U32At(file_, d + 8), compressed);
    EXPECT_EQ(U32At(file_, d + 12), entries_[i].data.size());
    // The descriptor is four fields of four bytes: signature, CRC, compressed size and
    // uncompressed size.
    expected_local = d + 16;
  }
  // After the last entry the running position must be the start of the central directory, so
  // nothing lies between them.
  EXPECT_EQ(expected_local, l.directory);

  const size_t e = l.end_record;
  // An end record without a comment is 22 bytes, so this also shows that nothing follows it.
  EXPECT_EQ(e + 22, file_.size());
  EXPECT_EQ(U16At(file_, e + 4), 0);
  EXPECT_EQ(U16At(file_, e + 6), 0);
  EXPECT_EQ(U16At(file_, e + 8), entries_.size());
  EXPECT_EQ(U16At(file_, e + 10), entries_.size());
  EXPECT_EQ(U32At(file_, e + 16), l.directory - l.archive_start);
  EXPECT_EQ(U16At(file_, e + 20), 0);
}

TEST_F(WrittenArchive, ReadsBackBehindThePrefix) {
  std::string err;
  auto reader = ZipReader::Open(path_, &err);
  ASSERT_TRUE(reader) << err;
  EXPECT_EQ(reader->archive_start(), prefix_.size());
  ASSERT_EQ(reader->entries().size(), entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    const ZipEntry& e = reader->entries()[i];
    EXPECT_EQ(e.name, entries_[i].name);
    // Equality with the full timestamp holds only because kMtime is an even number of seconds.
    EXPECT_EQ(zip::FromDosDateTime({e.dos_time, e.dos_date}), kMtime);
    EXPECT_EQ(test::ReadEntry(*reader, e.name), entries_[i].data) << e.name;
  }
}

// Stored offsets count from the archive, not the file: read as file
// positions they point into the prefix.
TEST_F(WrittenArchive, StoredOffsetsAreNotFilePositions) {
  ArchiveLayout l = LayoutOf(file_);
  const uint32_t directory_offset = U32At(file_, l.end_record + 16);
  // Used without the prefix length added, the offset must not land on a central header. The start
  // of the archive is the prefix length further on, as the test above computes it.
  EXPECT_NE(U32At(file_, directory_offset), zip::kCentralHeaderSignature);
  const uint32_t first_local = U32At(file_, l.central[0] + 42);
  // The first entry begins the archive, so its offset is 0, and file position 0 holds the
  // launcher's ELF magic instead of a local header.
  EXPECT_EQ(first_local, 0u);
  EXPECT_NE(U32At(file_, first_local), zip::kLocalHeaderSignature);
  EXPECT_EQ(file_.substr(0, 4),
            "\x7f"
            "ELF");
}

TEST_F(WrittenArchive, UnzipTestsItClean) {
  // With -t unzip inflates each entry and compares its CRC without extracting anything.
  auto r = test::RunProcess({"unzip", "-t", path_});
  // 1 is unzip's "warnings only": it mentions the prefix as extra leading bytes.
  EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.out << r.err;
  EXPECT_NE(r.out.find("No errors detected in compressed data"), std::string::npos) << r.out;
  for (const TestEntry& e : entries_) {
    EXPECT_NE(r.out.find("testing: " + e.name), std::string::npos) << e.name;
  }
  EXPECT_EQ(r.out.find("bad CRC"), std::string::npos) << r.out;
}

TEST_F(WrittenArchive, ZipinfoListsItInOrder) {
  // With -1 zipinfo prints bare names, one per line, so the output can be compared as a whole and
  // the order of the entries is checked as well.
  auto r = test::RunProcess({"zipinfo", "-1", path_});
  EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.err;
  std::string expected;
  for (const TestEntry& e : entries_) expected += e.name + "\n";
  EXPECT_EQ(r.out, expected);
}

TEST_F(WrittenArchive, PythonZipfileReadsIt) {
  const char* script = R"(
import sys, zipfile, zlib
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
for i in z.infolist():
    data = z.read(i)
    assert i.compress_type == 8 and i.flag_bits == 0x808, i.filename
    print(i.filename, len(data), zlib.crc32(data))
)";
  // The script's asserts turn a wrong method, flag value or CRC into a nonzero exit code; the
  // listing then checks names, sizes and order.
  auto r = test::RunProcess({"python3", "-c", script, path_});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, ExpectedListing());
}

TEST_F(WrittenArchive, JavaZipFileReadsIt) {
  test::WriteFile(dir_->Path("ListZip.java"), R"(
import java.util.zip.*;
public class ListZip {
  public static void main(String[] args) throws Exception {
    try (ZipFile z = new ZipFile(args[0])) {
      var it = z.entries();
      while (it.hasMoreElements()) {
        ZipEntry e = it.nextElement();
        byte[] data = z.getInputStream(e).readAllBytes();
        CRC32 crc = new CRC32();
        crc.update(data);
        System.out.println(e.getName() + " " + data.length + " " + crc.getValue());
      }
    }
  }
}
)");
  // The java launcher compiles and runs a single source file directly, so no separate javac step
  // is needed.
  auto r = test::RunProcess({test::JdkPath("bin/java"), dir_->Path("ListZip.java"), path_});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, ExpectedListing());
}

// "META-INF/" is present but second, so no central header may have an extra field. With an empty
// prefix the first local header starts at file position 0, and its extra field length is at 28.
TEST(ZipWriter, JarMarkerOnlyWhenMetaInfComesFirst) {
  test::TempDir dir;
  std::string path = dir.Path("a.zip");
  test::WriteArchiveFile(path, "", {{"a.txt", "x"}, {"META-INF/", ""}});
  std::string file = test::ReadFile(path);
  ArchiveLayout l = LayoutOf(file);
  for (size_t c : l.central) EXPECT_EQ(U16At(file, c + 30), 0);
  EXPECT_EQ(U16At(file, 28), 0);  // first local header
}

TEST(ZipWriter, DosTimesAreUtcAndClamped) {
  struct Case {
    int64_t unix_seconds;
    int year, month, day, hour, minute, second;
  } cases[] = {
      {1700000000, 2023, 11, 14, 22, 13, 20},
      {1700000001, 2023, 11, 14, 22, 13, 20},  // two-second resolution
      {0, 1980, 1, 1, 0, 0, 0},                // before DOS time began
      {315532800, 1980, 1, 1, 0, 0, 0},
      {4354819198, 2107, 12, 31, 23, 59, 58},
      {9000000000, 2107, 12, 31, 23, 59, 58},
  };
  // The result must not follow the build machine's zone.
  const char* old_tz = std::getenv("TZ");
  // Copied before setenv, which may invalidate the text getenv returned. From then on old_tz
  // serves only to tell whether the variable was set.
  std::string saved = old_tz ? old_tz : "";
  ::setenv("TZ", "America/New_York", 1);
  ::tzset();
  // For 1700000000 the date packs to 43 * 512 + 11 * 32 + 14 = 22382 and the time to 22 * 2048 +
  // 13 * 32 + 10 = 45482. The shifts and masks below take these apart again; seconds are stored
  // halved, so both 20 and 21 give 10 and read back as 20.
  for (const Case& c : cases) {
    zip::DosDateTime dos = zip::ToDosDateTime(c.unix_seconds);
    EXPECT_EQ(dos.date >> 9, c.year - 1980) << c.unix_seconds;
    EXPECT_EQ((dos.date >> 5) & 15, c.month) << c.unix_seconds;
    EXPECT_EQ(dos.date & 31, c.day) << c.unix_seconds;
    EXPECT_EQ(dos.time >> 11, c.hour) << c.unix_seconds;
    EXPECT_EQ((dos.time >> 5) & 63, c.minute) << c.unix_seconds;
    EXPECT_EQ((dos.time & 31) * 2, c.second) << c.unix_seconds;
  }
  // An unset TZ and an empty one mean different things, so the variable is removed again if it was
  // not there before. Later tests in the same process would otherwise run in the New York zone.
  if (old_tz) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST(ZipWriter, RefusesBadEntries) {
  struct Case {
    const char* label;
    std::string name;
    bool directory;
    const char* message;
  } cases[] = {
      {"duplicate", "a.txt", false, "duplicate entry name: a.txt"},
      {"duplicate dir", "d/", true, "duplicate entry name: d/"},
      {"empty", "", false, "empty entry name"},
      {"nul", std::string("x\0y", 3), false, "contains NUL"},
      {"dir without slash", "dir", true, "must end in '/'"},
      {"file with slash", "file/", false, "must not end in '/'"},
      {"too long", std::string(70000, 'n'), false, "entry name too long"},
  };
  // Each case needs a fresh writer, since one refusal makes every later call on that writer fail.
  // The two good entries come first so that "a.txt" and "d/" are duplicates when their cases run.
  // The name of 70000 bytes exceeds 65535, the most a 16-bit name length can hold.
  for (const Case& c : cases) {
    test::TempDir dir;
    ScopedFd fd(::open(dir.Path("a.zip").c_str(), O_WRONLY | O_CREAT, 0644));
    ZipWriter writer(fd.get(), "a.zip");
    std::string err;
    ASSERT_TRUE(writer.AddBytes("a.txt", 0, "x", &err)) << err;
    ASSERT_TRUE(writer.AddDirectory("d/", 0, &err)) << err;
    bool ok =
        c.directory ? writer.AddDirectory(c.name, 0, &err) : writer.AddBytes(c.name, 0, "y", &err);
    EXPECT_FALSE(ok) << c.label;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.label << ": " << err;
    // A refused entry leaves the writer failed rather than half-written.
    EXPECT_FALSE(writer.Finish(&err)) << c.label;
  }
}

TEST(ZipWriter, FailedSourceOrOutputFailsTheArchive) {
  {
    test::TempDir dir;
    ScopedFd fd(::open(dir.Path("a.zip").c_str(), O_WRONLY | O_CREAT, 0644));
    ZipWriter writer(fd.get(), "a.zip");
    std::string err;
    // Reports failure on the first read, before yielding any data.
    ByteSource broken = [](char*, size_t, size_t*, std::string* e) {
      *e = "payload/file.bin: Input/output error";
      return false;
    };
    EXPECT_FALSE(writer.AddFile("f", 0, broken, &err));
    EXPECT_EQ(err, "payload/file.bin: Input/output error");
    EXPECT_FALSE(writer.Finish(&err));
    // Finish must repeat the message of the first failure and not replace it with one of its own.
    EXPECT_EQ(err, "payload/file.bin: Input/output error");
  }
  {
    // Opening /dev/full works, but each write to it fails with ENOSPC, which gives an output error
    // without filling a disk.
    ScopedFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(full.valid());
    ZipWriter writer(full.get(), "/dev/full");
    std::string err;
    EXPECT_TRUE(writer.AddBytes("f", 0, "small", &err)) << err;  // still buffered
    EXPECT_FALSE(writer.Finish(&err));
    EXPECT_NE(err.find("/dev/full: write failed"), std::string::npos) << err;
  }
}

// Sizes and offsets past 4 GiB get ZIP64 records instead of an error. /dev/null
// takes the bytes, so the limits are reached without disk space or compression
// time; the bytes themselves are checked in the long tests.
TEST(ZipWriter, PassesFourGiBWithZip64) {
  ScopedFd null_fd(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  // 64 MiB, so 16 chunks make 1 GiB, 64 make 4 GiB and 80 make 5 GiB.
  const std::string chunk(64 << 20, 'x');
  std::string err;
  {
    ZipWriter writer(null_fd.get(), "out");
    // 0xffffffff would fit in 32 bits, but the classic size fields reserve that value to point to
    // the ZIP64 field. It is therefore the smallest size that needs ZIP64.
    EXPECT_TRUE(writer.AddPrecompressed("big", 0, 0, 0xffffffffull, "\x03\x00", &err)) << err;
    EXPECT_TRUE(writer.Finish(&err)) << err;
  }
  {
    ZipWriter writer(null_fd.get(), "out");
    // Announcing 5 GiB here is what gives the entry a ZIP64 local header; that header is written
    // now and cannot be changed once the data follows.
    ASSERT_TRUE(writer.BeginPrecompressed("big", 0, &err, uint64_t{5} << 30));
    bool ok = true;
    // Stops at the first failure, so that err keeps the message that explains it.
    for (int i = 0; i < 80 && ok; ++i) ok = writer.AppendPrecompressed(chunk, &err);
    EXPECT_TRUE(ok && writer.EndPrecompressed(0, uint64_t{5} << 30, &err)) << err;
    EXPECT_TRUE(writer.Finish(&err)) << err;
    // Greater, not equal: the data alone is 5 GiB, and headers, descriptor and directory come on
    // top.
    EXPECT_GT(writer.size(), uint64_t{5} << 30);
  }
  {
    // Its local header was written without the ZIP64 field, which a reader
    // going through the local headers needs to find the 64-bit descriptor.
    ZipWriter writer(null_fd.get(), "out");
    ASSERT_TRUE(writer.BeginPrecompressed("big", 0, &err));
    bool ok = true;
    // 63 chunks are 4227858432 bytes and still below the limit; the 64th brings the total to
    // exactly 4294967296. The error has to come from an append, since the entry is never ended
    // here.
    for (int i = 0; i < 64 && ok; ++i) ok = writer.AppendPrecompressed(chunk, &err);
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, "out: big: entry reaches 4 GiB but was begun without its expected size");
  }
  {
    ZipWriter writer(null_fd.get(), "out");
    bool ok = true;
    int entries = 0;
    // No entry is large by itself, but their offsets are. Each takes 30 + 5 + 1073741824 + 16 =
    // 1073741875 bytes, so the fifth starts at 4294967500, past what 32 bits can hold, and only
    // its central header and the end records need ZIP64.
    for (; entries < 5 && ok; ++entries) {
      ok = writer.BeginPrecompressed("part" + std::to_string(entries), 0, &err);
      for (int i = 0; i < 16 && ok; ++i) ok = writer.AppendPrecompressed(chunk, &err);
      ok = ok && writer.EndPrecompressed(0, 1 << 30, &err);
    }
    EXPECT_TRUE(ok && writer.Finish(&err)) << err;
  }
}

// An archive that needs no ZIP64 record keeps the exact bytes the writer gave
// it before it knew ZIP64, so installers of ordinary size do not change.
TEST(ZipWriter, ArchivesWithoutZip64KeepTheirBytes) {
  test::TempDir dir;
  std::vector<TestEntry> entries = test::SampleEntries();
  entries.push_back({"resources/packs/pack-Large", test::MixedData(3 << 20, 9)});
  const std::string path = dir.Path("a.bin");
  test::WriteArchiveFile(path, std::string(4096, 'P'), entries);
  const std::string bytes = test::ReadFile(path);
  // Size and CRC cover the 4096 prefix bytes too. They depend on the sample data and on the exact
  // deflate output as well as on the layout, so a change to any of these alters them even if the
  // archive is still valid.
  EXPECT_EQ(bytes.size(), 1876961u);
  EXPECT_EQ(Crc(bytes), 0x9ac2abeau);
}

// The entry count alone needs ZIP64 from 65536 entries on; the JDK, unzip and
// Python all read the result, behind a prefix as the installer has it.
TEST(ZipWriter, ManyEntriesGetZip64EndRecords) {
  test::TempDir dir;
  const std::string prefix(5000, 'L');
  struct Case {
    // 65535 is the largest count the 16-bit field can hold and must still produce a classic end
    // record.
    size_t entries;
    bool zip64;
  } cases[] = {{65535, false}, {70000, true}};
  test::WriteFile(dir.Path("CountZip.java"), R"(
import java.util.zip.*;
public class CountZip {
  public static void main(String[] args) throws Exception {
    try (ZipFile z = new ZipFile(args[0])) {
      System.out.println(z.size() + " " + z.getEntry("d69999/"));
    }
  }
}
)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    const std::string path = dir.Path("many-" + std::to_string(c.entries) + ".bin");
    {
      ScopedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
      // The prefix goes out through the same descriptor before the writer exists, so the archive
      // starts at byte 5000. The enclosing block closes the file before it is read back.
      ASSERT_TRUE(WriteAll(fd.get(), prefix.data(), prefix.size()));
      ZipWriter writer(fd.get(), path);
      std::string err;
      for (size_t i = 0; i < c.entries; ++i) {
        ASSERT_TRUE(writer.AddDirectory("d" + std::to_string(i) + "/", kMtime, &err)) << err;
      }
      ASSERT_TRUE(writer.Finish(&err)) << err;
    }
    const std::string file = test::ReadFile(path);
    // The end record can be located from the end of the file because the writer adds no archive
    // comment.
    const size_t end = file.size() - zip::kEndRecordSize;
    ASSERT_EQ(U32At(file, end), zip::kEndRecordSignature);
    // When present, the 20-byte locator lies directly before the end record.
    const bool has_locator = U32At(file, end - 20) == zip::kZip64EndLocatorSignature;
    EXPECT_EQ(has_locator, c.zip64);
    // 65535 is itself 0xffff, so this field reads the same in both cases; only the locator check
    // above tells them apart.
    EXPECT_EQ(U16At(file, end + 10), c.zip64 ? 0xffff : c.entries);
    if (has_locator) {
      // The locator counts from the file's first byte, prefix included.
      const size_t record = end - 20 - zip::kZip64EndRecordSize;
      EXPECT_EQ(U32At(file, record), zip::kZip64EndRecordSignature);
      // The locator's eight-byte offset field starts 8 bytes into it, at end - 12.
      EXPECT_EQ(zip::LoadU64(reinterpret_cast<const unsigned char*>(&file[end - 12])), record);
      EXPECT_EQ(zip::LoadU64(reinterpret_cast<const unsigned char*>(&file[record + 32])),
                c.entries);
    }

    std::string err;
    auto reader = ZipReader::Open(path, &err);
    ASSERT_TRUE(reader) << err;
    EXPECT_EQ(reader->entries().size(), c.entries);
    EXPECT_EQ(reader->archive_start(), prefix.size());
    EXPECT_EQ(test::DrainAll(*reader), "");

    auto unzip = test::RunProcess({"unzip", "-tq", path});
    EXPECT_TRUE(unzip.exit_code == 0 || unzip.exit_code == 1) << unzip.out << unzip.err;
    EXPECT_NE(unzip.out.find("No errors detected"), std::string::npos) << unzip.out;
    auto java = test::RunProcess({test::JdkPath("bin/java"), dir.Path("CountZip.java"), path});
    EXPECT_EQ(java.exit_code, 0) << java.err;
    // Names run from d0/ to one below the count. With 65535 entries the last is d65534/, so
    // looking up d69999/ prints null; with 70000 it is the last entry and must be found.
    EXPECT_EQ(java.out, std::to_string(c.entries) + (c.entries > 69999 ? " d69999/\n" : " null\n"));
    auto python = test::RunProcess(
        {"python3", "-c",
         "import sys, zipfile; print(len(zipfile.ZipFile(sys.argv[1]).infolist()))", path});
    EXPECT_EQ(python.out, std::to_string(c.entries) + "\n") << python.err;
  }
}

TEST(ZipWriter, PrecompressedEntriesReadBack) {
  const std::string data = test::MixedData(300000, 9);
  // The spare room lets one deflate call with Z_FINISH take all the input and end the stream.
  std::string deflated(compressBound(data.size()) + 64, '\0');
  z_stream zs{};
  // Negative window bits make zlib emit a raw deflate stream without its own header and checksum,
  // which is the form a ZIP entry stores.
  ASSERT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(deflated.data());
  zs.avail_out = static_cast<uInt>(deflated.size());
  // Z_STREAM_END confirms that the stream is complete; Z_OK would mean that output space ran out
  // first.
  ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  deflated.resize(zs.total_out);
  deflateEnd(&zs);

  test::TempDir dir;
  std::string path = dir.Path("p.zip");
  {
    ScopedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT, 0644));
    ZipWriter writer(fd.get(), path);
    std::string err;
    ASSERT_TRUE(writer.AddPrecompressed("whole", 0, Crc(data), data.size(), deflated, &err));
    ASSERT_TRUE(writer.BeginPrecompressed("pieces", 0, &err));
    // Pieces of 7000 bytes cut the stream at arbitrary points, which need not be deflate block
    // boundaries. The last piece is shorter, as substr stops at the end.
    for (size_t pos = 0; pos < deflated.size(); pos += 7000) {
      ASSERT_TRUE(writer.AppendPrecompressed(std::string_view(deflated).substr(pos, 7000), &err));
    }
    ASSERT_TRUE(writer.EndPrecompressed(Crc(data), data.size(), &err)) << err;
    ASSERT_TRUE(writer.Finish(&err)) << err;
  }
  std::string err;
  auto reader = ZipReader::Open(path, &err);
  ASSERT_TRUE(reader) << err;
  EXPECT_EQ(test::ReadEntry(*reader, "whole"), data);
  EXPECT_EQ(test::ReadEntry(*reader, "pieces"), data);
  // The stored size must equal the input stream's length, so the data was not deflated a second
  // time.
  EXPECT_EQ(reader->Find("whole")->compressed_size, deflated.size());
}

}  // namespace
}  // namespace tarvenix
