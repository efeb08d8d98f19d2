/*
 * Checks the offset arithmetic alone, then the reader against a real archive in a temporary
 * directory. The fixture's Core stream holds files of 15086, 1371, 5121, 0 and 10000 bytes, 31578
 * in all, and the expected offsets and error texts below follow from these sizes. Each fixture
 * test opens its own readers, since a reader cannot go back. The last test works on a damaged copy
 * of the same archive.
 */
#include <fcntl.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>

#include <gtest/gtest.h>

#include "archive/pack_stream_layout.h"
#include "archive/pack_stream_reader.h"
#include "archive/resources.h"
#include "archive/zip_test_support.h"
#include "common/scoped_fd.h"
#include "common/test_support.h"

namespace tarvenix {
namespace {

using Kind = PackRecordKind;

TEST(PackStreamLayout, StoredFilesFollowEachOther) {
  const std::vector<PackLayoutRecord> records = {
      {Kind::kDirectory, 0},          {Kind::kStoredFile, 15086}, {Kind::kStoredFile, 1371},
      {Kind::kDirectory, 0},          {Kind::kLinkedFile, 1371},  {Kind::kStoredFile, 0},
      {Kind::kStoredFile, 113078149},
  };
  PackStreamLayout layout;
  std::string err;
  ASSERT_TRUE(LayOutPackStream(records, &layout, &err)) << err;
  // The empty file and the one after it both start at 15086 + 1371 = 16457, since an empty file
  // has a position but takes no room. The linked file's 1371 bytes are not added.
  EXPECT_EQ(layout.offsets, (std::vector<int64_t>{-1, 0, 15086, -1, -1, 16457, 16457}));
  EXPECT_EQ(layout.length, 15086u + 1371u + 113078149u);

  // Reusing `layout` shows that old offsets and length are replaced, not added to.
  ASSERT_TRUE(LayOutPackStream({}, &layout, &err));
  EXPECT_TRUE(layout.offsets.empty());
  EXPECT_EQ(layout.length, 0u);

  // Each size fits alone, but 2^62 + 2^62 = 2^63 is one more than the largest signed 64-bit value,
  // so the second record is refused.
  EXPECT_FALSE(LayOutPackStream({{Kind::kStoredFile, 1ull << 62}, {Kind::kStoredFile, 1ull << 62}},
                                &layout, &err));
  EXPECT_EQ(err, "pack stream too long at record 1");
}

// A pack stream like Core's: files of various sizes back to back, and a pack
// with an empty stream whose one file links into it.
class PackStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 5121 is one byte more than a chunk, so that file cannot pass in a single read, and the empty
    // string gives a file of length 0 between two others.
    files_ = {test::MixedData(15086, 1), test::MixedData(1371, 2), test::MixedData(5121, 3), "",
              test::MixedData(10000, 4)};
    std::string core;
    for (const std::string& f : files_) core += f;
    test::WriteArchiveFile(
        dir_.Path("installer"), "launcher",
        {{"resources/packs/pack-Core", core}, {"resources/packs/pack-desktopfile", ""}});
    std::string err;
    reader_ = ZipReader::Open(dir_.Path("installer"), &err);
    ASSERT_TRUE(reader_) << err;
    resources_.emplace(*reader_, ResourceLocale{"eng", ""});
  }

  std::unique_ptr<PackStreamReader> OpenPack(const std::string& pack,
                                             const std::atomic<bool>* cancel = nullptr) {
    std::string err;
    auto pack_reader =
        PackStreamReader::Open(*resources_, PackStreamResourceName(pack), cancel, &err);
    // EXPECT is used because a failing ASSERT returns without a value, which a function with a
    // result cannot do.
    EXPECT_TRUE(pack_reader) << err;
    return pack_reader;
  }

  test::TempDir dir_;
  std::vector<std::string> files_;
  std::optional<ZipReader> reader_;
  // Declared after `reader_`, from which it is built, so it is destroyed first.
  std::optional<Resources> resources_;
};

TEST_F(PackStreamTest, CopiesAndSkipsFilesInOrder) {
  auto pack = OpenPack("Core");
  std::string got;
  size_t largest_chunk = 0;
  ByteSink sink = [&](std::string_view d, std::string*) {
    largest_chunk = std::max(largest_chunk, d.size());
    got.append(d);
    return true;
  };
  std::string err;
  ASSERT_TRUE(pack->CopyFile(files_[0].size(), sink, &err)) << err;
  EXPECT_EQ(got, files_[0]);
  // The copy that follows matches files_[2] only if exactly 1371 bytes are passed over here.
  ASSERT_TRUE(pack->SkipFile(files_[1].size(), &err)) << err;
  got.clear();
  ASSERT_TRUE(pack->CopyFile(files_[2].size(), sink, &err)) << err;
  EXPECT_EQ(got, files_[2]);
  got.clear();
  ASSERT_TRUE(pack->CopyFile(0, sink, &err)) << err;
  EXPECT_EQ(got, "");

  ScopedFd out(::open(dir_.Path("target").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  ASSERT_TRUE(pack->CopyFileToFd(files_[4].size(), out.get(), dir_.Path("target"), &err)) << err;
  EXPECT_EQ(test::ReadFile(dir_.Path("target")), files_[4]);
  // Equality shows both that no chunk seen by `sink` was over the limit and that at least one
  // filled it.
  EXPECT_EQ(largest_chunk, kPackCopyChunkSize);

  // The stream is used up: one more byte is a corrupt installer.
  EXPECT_FALSE(pack->CopyFile(1, sink, &err));
  EXPECT_EQ(err, "Unexpected end of stream (installer corrupted?)");
  EXPECT_FALSE(pack->cancelled());
}

TEST_F(PackStreamTest, LinkedFileComesFromASecondStream) {
  auto core = OpenPack("Core");
  auto desktop = OpenPack("desktopfile");
  std::string err;
  // Moves Core's own reader off 0, so the position check below can tell an undisturbed stream from
  // one that was reopened or rewound.
  ASSERT_TRUE(core->SkipFile(100, &err)) << err;
  std::string got;
  ByteSink sink = [&](std::string_view d, std::string*) {
    got.append(d);
    return true;
  };
  // 15086 is the size of files_[0], so the 1371 bytes from there are files_[1].
  ASSERT_TRUE(desktop->CopyLinkedFile("packs/pack-Core", 15086, 1371, sink, &err)) << err;
  EXPECT_EQ(got, files_[1]);
  EXPECT_EQ(desktop->position(), 0u);
  EXPECT_EQ(core->position(), 100u);  // the other pack's open stream is untouched

  EXPECT_FALSE(desktop->CopyLinkedFile("packs/pack-Core", 40000, 10, sink, &err));
  EXPECT_EQ(err, "Expected to skip: 40000 in stream but skipped: 31578");
  EXPECT_FALSE(desktop->CopyLinkedFile("packs/pack-Gone", 0, 10, sink, &err));
  // The second name in the text carries the fixture's locale, "eng", as a suffix.
  EXPECT_EQ(err, "Cannot find named resource: 'packs/pack-Gone' AND 'packs/pack-Gone_eng'");
}

TEST_F(PackStreamTest, ShortSkipAndCancellation) {
  std::string err;
  auto pack = OpenPack("Core");
  EXPECT_FALSE(pack->SkipFile(40000, &err));
  EXPECT_EQ(err, "Expected to skip: 40000 in stream but skipped: 31578");

  std::atomic<bool> cancel{false};
  auto cancellable = OpenPack("Core", &cancel);
  size_t chunks = 0;
  // The flag is raised from inside the sink, so the first chunk still arrives. At least 15086 -
  // 5120 = 9966 bytes are then left, and the check before the next chunk ends the copy.
  ByteSink cancel_after_first = [&](std::string_view, std::string*) {
    ++chunks;
    cancel = true;
    return true;
  };
  EXPECT_FALSE(cancellable->CopyFile(files_[0].size(), cancel_after_first, &err));
  EXPECT_EQ(err, "Copy operation cancelled");
  EXPECT_TRUE(cancellable->cancelled());
  EXPECT_EQ(chunks, 1u);

  // On Linux this device refuses each write with ENOSPC. The path in the expected text is only the
  // `target` argument; no such file is opened.
  ScopedFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  auto to_full = OpenPack("Core");
  EXPECT_FALSE(to_full->CopyFileToFd(100, full.get(), "/opt/x/file", &err));
  EXPECT_EQ(err, "/opt/x/file: No space left on device");
  EXPECT_FALSE(to_full->cancelled());
}

TEST_F(PackStreamTest, CorruptStreamIsReportedAsSuch) {
  std::string file = test::ReadFile(dir_.Path("installer"));
  test::ArchiveLayout layout = test::LayoutOf(file);
  // The checksum field lies 16 bytes into a ZIP central directory entry. Flipping one bit there
  // leaves the packed data intact but makes it disagree with the record.
  file[layout.central[0] + 16] ^= 1;  // the CRC of pack-Core
  test::WriteFile(dir_.Path("damaged"), file);
  std::string err;
  auto reader = ZipReader::Open(dir_.Path("damaged"), &err);
  ASSERT_TRUE(reader) << err;
  Resources resources(*reader, {"eng", ""});
  auto pack = PackStreamReader::Open(resources, "packs/pack-Core", nullptr, &err);
  ASSERT_TRUE(pack) << err;
  ByteSink discard = [](std::string_view, std::string*) { return true; };
  // Skipping most of the stream still succeeds, because the checksum can be judged only once all
  // the data has passed.
  ASSERT_TRUE(pack->SkipFile(31000, &err)) << err;
  // 31000 + 578 = 31578, so this copy reaches the last byte and with it the mismatch.
  EXPECT_FALSE(pack->CopyFile(578, discard, &err));
  EXPECT_EQ(err, "resources/packs/pack-Core: CRC mismatch (installer corrupted?)");
}

}  // namespace
}  // namespace tarvenix
