/*
 * Tests PackStreamSource with hand-built plans over real files. The entries carry just a path and
 * a size, which is all that the source uses of them. ReadAll reads on to the empty read at the
 * end, which also brings about the check for surplus bytes after the last file.
 */
#include "compiler/pack_stream_source.h"

#include <gtest/gtest.h>

#include "common/test_support.h"

namespace tarvenix {
namespace {

using test::TempDir;
using test::WriteFile;

// Reads the whole stream in pieces of `piece` bytes.
bool ReadAll(PackStreamSource* source, size_t piece, std::string* out, std::string* err) {
  std::string buf(piece, '\0');
  for (;;) {
    size_t got = 0;
    if (!source->Read(buf.data(), buf.size(), &got, err)) return false;
    // Only an empty read marks the end, so a short piece is followed by one more call.
    if (got == 0) return true;
    out->append(buf, 0, got);
  }
}

PackEntry Stored(const std::string& path, uint64_t size) {
  PackEntry e;
  e.source = path;
  e.size = size;
  return e;
}

TEST(PackStreamSourceTest, ConcatenatesFilesAcrossPieceBoundaries) {
  TempDir dir;
  WriteFile(dir.Path("a"), "first");
  WriteFile(dir.Path("empty"), "");
  WriteFile(dir.Path("b"), std::string(10000, 'b'));
  std::vector<PackEntry> entries = {Stored(dir.Path("a"), 5), Stored(dir.Path("empty"), 0),
                                    Stored(dir.Path("b"), 10000)};
  PackStreamPlan plan;
  // `entries` is complete by now, so it does not reallocate and the pointers stay valid.
  for (const PackEntry& e : entries) plan.stored.push_back(&e);
  // Pieces of 3 bytes give "fir" and then "stb", which joins two files across the empty one. 4096
  // splits the long file, and 1 << 20 takes all 10005 bytes in one call.
  for (size_t piece : {1u, 3u, 4096u, 1u << 20}) {
    PackStreamSource source(plan, nullptr);
    std::string out, err;
    ASSERT_TRUE(ReadAll(&source, piece, &out, &err)) << err;
    EXPECT_TRUE(out == "first" + std::string(10000, 'b')) << piece;
  }
}

TEST(PackStreamSourceTest, FileChangedSinceTheScanIsAnError) {
  TempDir dir;
  WriteFile(dir.Path("f"), "12345");
  struct Case {
    uint64_t scanned;
    std::string expected;
  };
  // The file holds 5 bytes. Scanned at 7, it ends with 2 remaining, reported as ended after 7 - 2
  // = 5. Scanned at 4 or 0, the probe after the last expected byte finds another.
  const Case cases[] = {
      {7, dir.Path("f") + ": shrank while the installer was being built (scanned at 7 bytes, "
                          "ended after 5)"},
      {4, dir.Path("f") + ": grew while the installer was being built (scanned at 4 bytes)"},
      {0, dir.Path("f") + ": grew while the installer was being built (scanned at 0 bytes)"},
  };
  for (const Case& c : cases) {
    PackEntry e = Stored(dir.Path("f"), c.scanned);
    PackStreamPlan plan;
    plan.stored.push_back(&e);
    PackStreamSource source(plan, nullptr);
    std::string out, err;
    EXPECT_FALSE(ReadAll(&source, 64, &out, &err)) << c.scanned;
    EXPECT_EQ(err, c.expected);
  }
  // A file that is gone fails on opening, before its size matters.
  PackEntry gone = Stored(dir.Path("gone"), 1);
  PackStreamPlan plan;
  plan.stored.push_back(&gone);
  PackStreamSource source(plan, nullptr);
  std::string out, err;
  EXPECT_FALSE(ReadAll(&source, 64, &out, &err));
  EXPECT_EQ(err, dir.Path("gone") + ": No such file or directory");
}

}  // namespace
}  // namespace tarvenix
