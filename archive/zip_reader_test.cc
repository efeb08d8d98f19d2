/*
 * Checks that ZIP archives are read correctly, that damaged ones are refused with a fitting
 * message and that a large entry streams in bounded memory. The archives come from test helpers,
 * from ZipWriter, from Python's zipfile and from HandMadeZip64, which lays out ZIP64 records field
 * by field. The DamagedArchive fixture keeps the bytes of one good archive and the positions of
 * its records, so that a test can alter a copy and run it through OpenAndDrain. Other tests drive
 * entry streams directly with varied read sizes, skips and threads. Two tests need python3 on the
 * path.
 */
#include "archive/zip_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "archive/zip_format.h"
#include "archive/zip_test_support.h"
#include "archive/zip_writer.h"
#include "common/scoped_fd.h"
#include "common/test_support.h"

namespace tarvenix {
namespace {

using test::ArchiveLayout;
using test::LayoutOf;
using test::PutU16At;
using test::PutU32At;
using test::TestEntry;
using test::U16At;
using test::U32At;

// A linear congruential generator with 32-bit wraparound, so one size and seed give the same bytes
// on each run. The top byte is taken because the low bits of such a generator repeat after a short
// period.
std::string RandomData(size_t size, uint32_t seed) {
  std::string out(size, '\0');
  uint32_t x = seed;
  for (char& c : out) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return out;
}

// Keeps the bytes in an anonymous memory file. Writing moves the descriptor's offset to the end,
// which does not matter to a reader that uses pread. `name` becomes the prefix of opening errors.
std::optional<ZipReader> OpenString(const std::string& bytes, const std::string& name,
                                    std::string* err) {
  ScopedFd fd(::memfd_create(name.c_str(), MFD_CLOEXEC));
  EXPECT_TRUE(WriteAll(fd.get(), bytes.data(), bytes.size()));
  return ZipReader::OpenFd(std::move(fd), name, err);
}

// Opens `bytes` and reads every entry; the first error, or "" when all is well.
std::string OpenAndDrain(const std::string& bytes) {
  std::string err;
  auto reader = OpenString(bytes, "installer", &err);
  if (!reader) return err;
  return test::DrainAll(*reader);
}

class DamagedArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the damage cases address these by index, 1 for mixed data, 2 for the
    // noise and 3 for the last entry in the directory.
    entries_ = {
        {"META-INF/", ""},
        {"resources/info", test::MixedData(2000, 5)},
        // Noise does not compress, so deflate stores it: a flipped byte there
        // changes the data and nothing else.
        {"resources/packs/pack-Core", RandomData(6000, 11)},
        {"resources/packs.info", test::MixedData(800, 6)},
    };
    test::TempDir dir;
    std::string path = dir.Path("a.bin");
    // A prefix of 1000 bytes makes archive offsets and file positions differ, so a mix-up of the
    // two would show.
    test::WriteArchiveFile(path, std::string(1000, 'L'), entries_);
    good_ = test::ReadFile(path);
    layout_ = LayoutOf(good_);
  }

  // File positions of entry i's central header, local header and data.
  size_t Central(size_t i) const { return layout_.central[i]; }
  size_t Local(size_t i) const { return layout_.archive_start + U32At(good_, Central(i) + 42); }
  // The fixed local header is 30 bytes long, with the name length at 26 and the extra length at
  // 28; the data follows both.
  size_t Data(size_t i) const {
    return Local(i) + 30 + U16At(good_, Local(i) + 26) + U16At(good_, Local(i) + 28);
  }

  std::vector<TestEntry> entries_;
  std::string good_;
  ArchiveLayout layout_;
};

TEST_F(DamagedArchive, EachDamageGivesItsError) {
  // Without this, a fault in the fixture could pass for detected damage.
  ASSERT_EQ(OpenAndDrain(good_), "");
  // Offsets from the end record used below: 4 is the disk number, 8 and 10 the entry counts, 12
  // the directory's size and 16 its offset.
  const size_t end = layout_.end_record;
  struct Case {
    const char* label;
    // Changes a copy of good_ in place. Offsets from a central header are 8 for the flags, 10
    // method, 16 CRC, 20 compressed size, 24 uncompressed size, 42 local offset and 46 the name.
    std::function<void(std::string*)> damage;
    const char* message;
  } cases[] = {
      {"end record signature", [&](std::string* f) { (*f)[end] = 'X'; },
       "installer: no end of central directory record"},
      {"directory offset beyond the file",
       [&](std::string* f) { PutU32At(f, end + 16, 0x7fffffff); }, "does not fit before"},
      {"directory size beyond the file",
       [&](std::string* f) { PutU32At(f, end + 12, static_cast<uint32_t>(f->size())); },
       "does not fit before"},
      {"huge entry count",
       [&](std::string* f) {
         // Both counts change together, since unequal ones would be reported as a multi-disk
         // archive first. No ZIP64 locator precedes the end record, so 0xffff is taken as a plain
         // count of 65535.
         PutU16At(f, end + 8, 0xffff);
         PutU16At(f, end + 10, 0xffff);
       },
       "cannot hold 65535 entries"},
      {"entry count too small",
       [&](std::string* f) {
         PutU16At(f, end + 8, 3);
         PutU16At(f, end + 10, 3);
       },
       "bytes beyond its 3 entries"},
      {"second disk", [&](std::string* f) { PutU16At(f, end + 4, 1); }, "multi-disk"},
      {"ZIP64 size marker", [&](std::string* f) { PutU32At(f, Central(1) + 24, 0xffffffff); },
       "entry 'resources/info': ZIP64 extra field missing or too short"},
      {"ZIP64 locator without its record",
       [&](std::string* f) { PutU32At(f, end - 20, 0x07064b50); },
       "no ZIP64 end record where its locator points"},
      {"central header signature", [&](std::string* f) { (*f)[Central(2)] = 'Q'; },
       "central directory entry 2: bad signature"},
      {"NUL in a name", [&](std::string* f) { (*f)[Central(1) + 46 + 3] = '\0'; },
       "central directory entry 1: name contains a NUL byte"},
      {"local offset past the directory",
       [&](std::string* f) { PutU32At(f, Central(3) + 42, 0x00ffffff); },
       "entry 'resources/packs.info': data would lie outside the archive"},
      {"compressed size past the directory",
       [&](std::string* f) { PutU32At(f, Central(3) + 20, 0x00ffffff); },
       "entry 'resources/packs.info': data would lie outside the archive"},
      {"local header signature", [&](std::string* f) { (*f)[Local(1)] = 'Q'; },
       "resources/info: no local header at archive offset"},
      {"local header name", [&](std::string* f) { (*f)[Local(1) + 30] = 'R'; },
       "resources/info: local header names 'Resources/info'"},
      {"flipped data byte", [&](std::string* f) { (*f)[Data(2) + 3000] ^= 0x20; },
       "resources/packs/pack-Core: CRC mismatch (installer corrupted?)"},
      {"CRC in the directory", [&](std::string* f) { (*f)[Central(1) + 16] ^= 1; },
       "resources/info: CRC mismatch (installer corrupted?)"},
      {"invalid deflate data", [&](std::string* f) { (*f)[Data(1)] = '\xff'; },
       "resources/info: invalid compressed data (installer corrupted?)"},
      {"uncompressed size too large", [&](std::string* f) { PutU32At(f, Central(1) + 24, 2001); },
       "resources/info: inflated size 2000 is less than the central directory's 2001"},
      {"uncompressed size too small", [&](std::string* f) { PutU32At(f, Central(1) + 24, 1999); },
       "resources/info: inflated data is longer than the central directory's 1999 bytes"},
      {"compressed size too small",
       [&](std::string* f) { PutU32At(f, Central(1) + 20, U32At(*f, Central(1) + 20) - 5); },
       "resources/info: compressed data ends early"},
      {"compressed size too large",
       [&](std::string* f) { PutU32At(f, Central(1) + 20, U32At(*f, Central(1) + 20) + 5); },
       "resources/info: compressed size differs"},
      {"unknown method", [&](std::string* f) { PutU16At(f, Central(1) + 10, 12); },
       "resources/info: unsupported compression method 12"},
      {"stored with differing sizes", [&](std::string* f) { PutU16At(f, Central(1) + 10, 0); },
       "resources/info: stored entry with differing sizes"},
      {"encrypted", [&](std::string* f) { PutU16At(f, Central(1) + 8, 0x0809); },
       "resources/info: encrypted entries are not supported"},
  };
  // Two cases rest on the formats themselves: 0xff as the first data byte selects block type 3,
  // which deflate reserves, and the flags value 0x0809 has bit 0 set, which marks encryption.
  for (const Case& c : cases) {
    std::string damaged = good_;
    c.damage(&damaged);
    std::string err = OpenAndDrain(damaged);
    EXPECT_NE(err.find(c.message), std::string::npos) << c.label << ": got '" << err << "'";
  }
}

// Cutting the file anywhere loses the end record; cutting the body and
// keeping the end record leaves offsets that point at the wrong bytes.
// Neither may open as a good archive, crash or allocate without bound.
TEST_F(DamagedArchive, EveryTruncationFails) {
  const std::string end_record = good_.substr(layout_.end_record);
  for (size_t length = 0; length < good_.size(); ++length) {
    EXPECT_NE(OpenAndDrain(good_.substr(0, length)), "") << "cut at " << length;
    // With length equal to end_record the result would be the good archive again. Below that, a
    // cut of 10 bytes shifts the computed directory start 10 bytes towards the front, where no
    // header signature stands; a cut of more than the 1000-byte prefix leaves too little room for
    // the stated offset and fails in CheckDirectoryLocation.
    if (length < layout_.end_record) {
      EXPECT_NE(OpenAndDrain(good_.substr(0, length) + end_record), "") << "body cut at " << length;
    }
  }
}

TEST(ZipReader, ReadsArchivesMadeByPython) {
  test::TempDir dir;
  // The marker in the archive comment starts 11 bytes before the end of the file, nearer than a
  // 22-byte record can, so the search first meets the real record, 58 bytes from the end and in
  // front of its 36-byte comment.
  const char* script = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('stored.txt', b'plain bytes\n' * 100, compress_type=zipfile.ZIP_STORED)
    z.writestr('dir/', b'')
    z.writestr('dir/deflated.txt', b'words words words\n' * 1000, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('dir/\u00fcber.txt', b'', compress_type=zipfile.ZIP_DEFLATED)
    z.comment = b'an archive comment, with PK\x05\x06 inside'
)";
  auto r = test::RunProcess({"python3", "-c", script, dir.Path("py.zip")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string prefix = test::LauncherPrefix();
  // Python counted its offsets from 0, and nothing rewrites them for the prefix; the reader has to
  // work out the archive's start from the directory's real position.
  test::WriteFile(dir.Path("prefixed.bin"), prefix + test::ReadFile(dir.Path("py.zip")));

  for (const char* name : {"py.zip", "prefixed.bin"}) {
    std::string err;
    auto reader = ZipReader::Open(dir.Path(name), &err);
    ASSERT_TRUE(reader) << err;
    EXPECT_EQ(reader->archive_start(), std::string(name) == "py.zip" ? 0 : prefix.size());
    ASSERT_EQ(reader->entries().size(), 4u);
    EXPECT_EQ(reader->entries()[0].method, zip::kMethodStored);
    EXPECT_EQ(test::ReadEntry(*reader, "stored.txt"), [] {
      std::string s;
      for (int i = 0; i < 100; ++i) s += "plain bytes\n";
      return s;
    }());
    EXPECT_EQ(test::ReadEntry(*reader, "dir/deflated.txt").size(), 18000u);
    // The name is UTF-8 and split into two literals because a hex escape takes in all hex digits
    // that follow: in one literal, the 'be' of 'ber' would become part of the escape.
    EXPECT_EQ(test::ReadEntry(*reader,
                              "dir/\xc3\xbc"
                              "ber.txt"),
              "");
    EXPECT_EQ(test::DrainAll(*reader), "");
  }
}

template <typename T>
void Put(std::string* out, T v) {
  // Low byte first, as ZIP stores numbers: Put<uint16_t> of 45 appends 0x2d, 0x00. The explicit
  // type at each call fixes how many bytes go out.
  for (size_t i = 0; i < sizeof(T); ++i) out->push_back(static_cast<char>(v >> (8 * i)));
}

// A small archive written the way large ones are: every 32-bit size, offset
// and count that ZIP64 can replace holds the marker, the values are in the
// ZIP64 extra fields and end record. The locator's record position counts
// from the archive's start or from the file's.
std::string HandMadeZip64(const std::string& prefix, bool locator_counts_prefix,
                          const std::vector<TestEntry>& entries) {
  // Offsets are taken from archive.size() before the prefix is added on the last line, so they
  // count from the archive's start. Central headers gather in `central` during the same pass and
  // are appended after the entries' data.
  std::string archive, central;
  for (size_t i = 0; i < entries.size(); ++i) {
    const TestEntry& e = entries[i];
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const unsigned char*>(e.data.data()), e.data.size()));
    const uint64_t offset = archive.size();
    archive += "PK\x03\x04";
    Put<uint16_t>(&archive, 45);
    Put<uint16_t>(&archive, 0);
    Put<uint16_t>(&archive, 0);  // stored
    Put<uint32_t>(&archive, 0);
    Put<uint32_t>(&archive, crc);
    Put<uint32_t>(&archive, 0xffffffff);
    Put<uint32_t>(&archive, 0xffffffff);
    Put<uint16_t>(&archive, static_cast<uint16_t>(e.name.size()));
    Put<uint16_t>(&archive, 20);
    archive += e.name;
    Put<uint16_t>(&archive, 1);
    Put<uint16_t>(&archive, 16);
    Put<uint64_t>(&archive, e.data.size());
    Put<uint64_t>(&archive, e.data.size());
    archive += e.data;
    // Entry 0 has its sizes in the extra field, entry 1 its offset, the
    // others everything.
    const bool sizes64 = i != 1, offset64 = i != 0;
    std::string extra;
    // Order and presence follow what ReadZip64Extra expects: sizes first, then the offset, and
    // nothing for a value that its 32-bit field already holds.
    if (sizes64) {
      Put<uint64_t>(&extra, e.data.size());
      Put<uint64_t>(&extra, e.data.size());
    }
    if (offset64) Put<uint64_t>(&extra, offset);
    central += "PK\x01\x02";
    Put<uint16_t>(&central, 45);
    Put<uint16_t>(&central, 45);
    Put<uint16_t>(&central, 0);
    Put<uint16_t>(&central, 0);
    Put<uint32_t>(&central, 0);
    Put<uint32_t>(&central, crc);
    Put<uint32_t>(&central, sizes64 ? 0xffffffff : static_cast<uint32_t>(e.data.size()));
    Put<uint32_t>(&central, sizes64 ? 0xffffffff : static_cast<uint32_t>(e.data.size()));
    Put<uint16_t>(&central, static_cast<uint16_t>(e.name.size()));
    // Four bytes for the empty unrelated field and four for the ZIP64 field's head, so entry 0 has
    // 24 bytes, entry 1 has 16 and entry 2 has 32.
    Put<uint16_t>(&central, static_cast<uint16_t>(4 + 4 + extra.size()));
    Put<uint16_t>(&central, 0);
    Put<uint16_t>(&central, 0);
    Put<uint16_t>(&central, 0);
    Put<uint32_t>(&central, 0);
    Put<uint32_t>(&central, offset64 ? 0xffffffff : static_cast<uint32_t>(offset));
    central += e.name;
    // An unrelated extra field first: the ZIP64 one is looked up by its ID.
    Put<uint16_t>(&central, 0x5455);
    Put<uint16_t>(&central, 0);
    Put<uint16_t>(&central, 1);
    Put<uint16_t>(&central, static_cast<uint16_t>(extra.size()));
    central += extra;
  }
  const uint64_t directory_offset = archive.size();
  archive += central;
  const uint64_t record = archive.size();
  archive += "PK\x06\x06";
  // The record's size leaves out its signature and this field: 56 - 12 = 44.
  Put<uint64_t>(&archive, 44);
  Put<uint16_t>(&archive, 45);
  Put<uint16_t>(&archive, 45);
  Put<uint32_t>(&archive, 0);
  Put<uint32_t>(&archive, 0);
  Put<uint64_t>(&archive, entries.size());
  Put<uint64_t>(&archive, entries.size());
  Put<uint64_t>(&archive, central.size());
  Put<uint64_t>(&archive, directory_offset);
  archive += "PK\x06\x07";
  Put<uint32_t>(&archive, 0);
  // One convention counts from the file's start, the other from the archive's. They agree without
  // a prefix.
  Put<uint64_t>(&archive, record + (locator_counts_prefix ? prefix.size() : 0));
  Put<uint32_t>(&archive, 1);
  archive += "PK\x05\x06";
  Put<uint32_t>(&archive, 0);
  Put<uint32_t>(&archive, 0xffffffff);  // both entry counts
  Put<uint32_t>(&archive, 0xffffffff);
  Put<uint32_t>(&archive, 0xffffffff);
  Put<uint16_t>(&archive, 0);
  return prefix + archive;
}

TEST(ZipReader, ReadsZip64Records) {
  const std::vector<TestEntry> entries = {
      {"sizes.txt", "sizes in the extra field\n"},
      {"offset.txt", "offset in the extra field\n"},
      {"all/both.txt", RandomData(3000, 5)},
  };
  // The last case has a locator position 3000 bytes short of the record, which makes ApplyZip64End
  // fall back to the place right before the locator.
  struct Case {
    size_t prefix;
    bool locator_counts_prefix;
  } cases[] = {{0, true}, {3000, true}, {3000, false}};
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.prefix) + (c.locator_counts_prefix ? " file" : " archive"));
    const std::string path = dir.Path("z64.bin");
    test::WriteFile(path,
                    HandMadeZip64(std::string(c.prefix, 'L'), c.locator_counts_prefix, entries));
    std::string err;
    auto reader = ZipReader::Open(path, &err);
    ASSERT_TRUE(reader) << err;
    EXPECT_EQ(reader->archive_start(), c.prefix);
    ASSERT_EQ(reader->entries().size(), entries.size());
    for (const TestEntry& e : entries) {
      EXPECT_EQ(test::ReadEntry(*reader, e.name), e.data) << e.name;
      EXPECT_EQ(reader->Find(e.name)->uncompressed_size, e.data.size());
    }
    // Two entries precede this one, each with 30 bytes of header and 20 of extra field: (9 + 25 +
    // 50) + (10 + 26 + 50) = 170.
    EXPECT_EQ(reader->entries()[2].local_header_offset,
              entries[0].name.size() + entries[0].data.size() + entries[1].name.size() +
                  entries[1].data.size() + 2 * 50);
    // Python reads the same bytes: they are what a ZIP64 writer makes.
    auto python = test::RunProcess(
        {"python3", "-c",
         "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; "
         "print(len(z.infolist()))",
         path});
    EXPECT_EQ(python.out, "3\n") << python.err;
  }
  // A ZIP64 field whose value is missing from the extra field.
  std::string bad = HandMadeZip64("", true, entries);
  // Searching from the first central header skips the copy of the name in the local header. Past
  // the 12-byte name lie the 4-byte empty field and the ZIP64 field's ID, so 12 + 6 reaches its
  // length.
  const size_t extra_size = bad.find("all/both.txt", bad.find("PK\x01\x02")) + 12 + 6;
  // Down from 24 to 16: both sizes still fit, then reading the offset runs out of data.
  PutU16At(&bad, extra_size, 16);
  std::string err;
  auto reader = OpenString(bad, "installer", &err);
  EXPECT_FALSE(reader);
  EXPECT_NE(err.find("entry 'all/both.txt': ZIP64 extra field missing or too short"),
            std::string::npos)
      << err;
}

TEST(ZipReader, StreamsSkipAndRunSideBySide) {
  const std::string a = test::MixedData(1 << 20, 21);
  const std::string b = test::MixedData(700000, 22);
  test::TempDir dir;
  test::WriteArchiveFile(dir.Path("x.zip"), "prefix", {{"a", a}, {"b", b}});
  std::string err;
  auto reader = ZipReader::Open(dir.Path("x.zip"), &err);
  ASSERT_TRUE(reader) << err;

  // Two streams of one entry, interleaved, one of them skipping.
  auto s1 = reader->OpenEntry(*reader->Find("a"), &err);
  auto s2 = reader->OpenEntry(*reader->Find("a"), &err);
  ASSERT_TRUE(s1 && s2) << err;
  uint64_t skipped = 0;
  ASSERT_TRUE(s2->Skip(123457, &skipped, &err)) << err;
  EXPECT_EQ(skipped, 123457u);
  std::string got1, got2;
  char buf[5120];
  // The two read sizes keep the streams at different positions in the same file. When one of them
  // ends first, it must go on returning 0 bytes without an error until the other is done.
  for (bool more = true; more;) {
    size_t n1 = 0, n2 = 0;
    ASSERT_TRUE(s1->Read(buf, 5000, &n1, &err)) << err;
    got1.append(buf, n1);
    ASSERT_TRUE(s2->Read(buf, 3001, &n2, &err)) << err;
    got2.append(buf, n2);
    more = n1 > 0 || n2 > 0;
  }
  EXPECT_EQ(got1, a);
  EXPECT_EQ(got2, a.substr(123457));
  EXPECT_TRUE(s1->at_end() && s2->at_end());
  EXPECT_EQ(s1->position(), a.size());

  // A skip past the end stops at the end.
  auto s3 = reader->OpenEntry(*reader->Find("b"), &err);
  ASSERT_TRUE(s3->Skip(b.size() + 10, &skipped, &err)) << err;
  EXPECT_EQ(skipped, b.size());
  EXPECT_TRUE(s3->at_end());

  // Streams on several threads, outliving their reader.
  std::vector<std::unique_ptr<EntryStream>> streams;
  for (int i = 0; i < 4; ++i) streams.push_back(reader->OpenEntry(*reader->Find("b"), &err));
  // From here the streams have to live on the file handle they share with the reader.
  reader.reset();
  std::vector<std::string> results(streams.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < streams.size(); ++i) {
    // Captures i by value, as the loop changes it while threads run; the chunk sizes are 1000,
    // 1977, 2954 and 3931.
    threads.emplace_back([&, i] {
      std::vector<char> chunk(1000 + 977 * i);
      std::string e;
      for (;;) {
        size_t got = 0;
        if (!streams[i]->Read(chunk.data(), chunk.size(), &got, &e) || got == 0) break;
        results[i].append(chunk.data(), got);
      }
    });
  }
  for (auto& t : threads) t.join();
  for (const std::string& r : results) EXPECT_EQ(r, b);
}

// However the reads are cut, each entry comes out whole and verified: zlib
// may hold the last input bits or a match in progress when the caller's
// buffer fills, and the stream must finish from that state.
TEST(ZipReader, AnyReadSizeDeliversTheWholeEntry) {
  std::vector<TestEntry> entries;
  for (size_t size : {1u, 300u, 5120u, 70001u, (3u << 19) + 7}) {
    entries.push_back({"mixed" + std::to_string(size), test::MixedData(size, size)});
    entries.push_back({"runs" + std::to_string(size), std::string(size, 'r')});
  }
  test::TempDir dir;
  test::WriteArchiveFile(dir.Path("x.zip"), "", entries);
  std::string err;
  auto reader = ZipReader::Open(dir.Path("x.zip"), &err);
  ASSERT_TRUE(reader) << err;
  for (const TestEntry& e : entries) {
    // 258 is the longest match deflate can encode; the last value offers room for the whole entry
    // at once.
    for (size_t chunk :
         {size_t{1}, size_t{7}, size_t{258}, size_t{5120}, size_t{65536}, e.data.size()}) {
      if (chunk == 1 && e.data.size() > 100000) continue;  // slow and adds nothing
      auto stream = reader->OpenEntry(*reader->Find(e.name), &err);
      ASSERT_TRUE(stream) << err;
      std::string got;
      std::vector<char> buf(chunk);
      for (;;) {
        size_t n = 0;
        ASSERT_TRUE(stream->Read(buf.data(), buf.size(), &n, &err))
            << e.name << " in pieces of " << chunk << ": " << err;
        if (n == 0) break;
        got.append(buf.data(), n);
      }
      EXPECT_EQ(got, e.data) << e.name << " in pieces of " << chunk;
      EXPECT_TRUE(stream->at_end());
    }
  }
}

TEST(ZipReader, ReadToStringHonoursItsCap) {
  test::TempDir dir;
  test::WriteArchiveFile(dir.Path("x.zip"), "", {{"big", std::string(5000, 'b')}});
  std::string err, out;
  auto reader = ZipReader::Open(dir.Path("x.zip"), &err);
  ASSERT_TRUE(reader) << err;
  // The limit is inclusive: 4999 refuses a 5000-byte entry and 5000 lets it pass.
  EXPECT_FALSE(reader->ReadToString(*reader->Find("big"), 4999, &out, &err));
  EXPECT_EQ(err, "big: 5000 bytes is more than the limit of 4999");
  EXPECT_TRUE(reader->ReadToString(*reader->Find("big"), 5000, &out, &err)) << err;
  EXPECT_EQ(out, std::string(5000, 'b'));
}

TEST(ZipReader, NamesTheFileWhenItIsNoArchive) {
  test::TempDir dir;
  std::string err;
  EXPECT_FALSE(ZipReader::Open(dir.Path("missing"), &err));
  EXPECT_EQ(err, dir.Path("missing") + ": No such file or directory");
  // Two bytes are fewer than the 22 of an end record, so FindEndRecord gives up before reading.
  test::WriteFile(dir.Path("short"), "PK");
  EXPECT_FALSE(ZipReader::Open(dir.Path("short"), &err));
  EXPECT_EQ(err, dir.Path("short") + ": no end of central directory record (not a ZIP archive?)");
}

// The process's highest resident size so far, in kilobytes on Linux. It never falls, so the
// difference of two calls shows growth beyond the earlier peak.
long MaxRssKb() {
  struct rusage usage;
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A 200 MB entry goes through the writer and the reader in constant memory:
// the bytes are made on the fly and checked on the fly.
TEST(ZipReader, StreamsAnEntryLargerThanMemoryBudget) {
  constexpr uint64_t kSize = 200ull << 20;
  constexpr size_t kBlock = 1 << 20;
  const std::string pattern = test::MixedData(kBlock, 31);
  // Block i is the pattern with i stamped into its first bytes.
  auto fill = [&](uint64_t pos, char* out, size_t n) {
    // Works from the position alone, so the writing and the checking side may cut the data
    // differently. A request is split at block ends: 5000 bytes at 1048000 become 576 of block 0
    // and 4424 of block 1.
    for (size_t done = 0; done < n;) {
      uint64_t block = (pos + done) / kBlock;
      size_t in_block = static_cast<size_t>((pos + done) % kBlock);
      size_t take = std::min(n - done, kBlock - in_block);
      std::memcpy(out + done, pattern.data() + in_block, take);
      // Stamps whichever of the block's first 8 bytes fall into this piece, low byte first.
      // out[done] is byte in_block, hence the index; a piece starting at byte 3 of a block sets
      // bytes 3 to 7. The stamp makes blocks differ, so a repeated or swapped one would be
      // noticed.
      for (size_t k = in_block; k < 8 && k < in_block + take; ++k) {
        out[done + k - in_block] = static_cast<char>(block >> (8 * k));
      }
      done += take;
    }
  };

  test::TempDir dir;
  const std::string path = dir.Path("big.bin");
  const long rss_before = MaxRssKb();
  {
    ScopedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    ASSERT_TRUE(WriteAll(fd.get(), "prefix", 6));
    ZipWriter writer(fd.get(), path, /*level=*/1);
    uint64_t produced = 0;
    ByteSource source = [&](char* buf, size_t cap, size_t* got, std::string*) {
      *got = static_cast<size_t>(std::min<uint64_t>(cap, kSize - produced));
      fill(produced, buf, *got);
      produced += *got;
      return true;
    };
    std::string err;
    ASSERT_TRUE(writer.AddFile("resources/packs/pack-Core", 0, source, &err)) << err;
    ASSERT_TRUE(writer.Finish(&err)) << err;
  }
  std::string err;
  auto reader = ZipReader::Open(path, &err);
  ASSERT_TRUE(reader) << err;
  ASSERT_EQ(reader->entries()[0].uncompressed_size, kSize);
  auto stream = reader->OpenEntry(reader->entries()[0], &err);
  ASSERT_TRUE(stream) << err;
  std::vector<char> got(256 << 10), want(256 << 10);
  uint64_t pos = 0;
  for (;;) {
    size_t n = 0;
    ASSERT_TRUE(stream->Read(got.data(), got.size(), &n, &err)) << err;
    if (n == 0) break;
    fill(pos, want.data(), n);
    ASSERT_EQ(std::memcmp(got.data(), want.data(), n), 0) << "at " << pos;
    pos += n;
  }
  EXPECT_EQ(pos, kSize);
  EXPECT_TRUE(stream->at_end());
  // 64 MiB in kilobytes, well under the 200 MiB that holding the entry would take.
  EXPECT_LT(MaxRssKb() - rss_before, 64 * 1024) << "peak memory grew with the entry";
}

}  // namespace
}  // namespace tarvenix
