/*
 * Checks that the parallel deflater yields one complete stream that inflates to its input, and
 * that its counts and CRC are right. Results are judged by zlib called directly, and for whole
 * archives by the ZIP reader, unzip and Python. Further tests cover matches across block
 * boundaries and errors from the source, the sink and the options.
 */
#include "archive/deflate_parallel.h"

#include <fcntl.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "archive/deflate_stream.h"
#include "archive/zip_reader.h"
#include "archive/zip_test_support.h"
#include "archive/zip_writer.h"
#include "common/scoped_fd.h"
#include "common/test_support.h"

namespace tarvenix {
namespace {

// Calls zlib directly and not the archive's own Crc32, so a fault there could not cancel itself
// out.
uint32_t Crc(const std::string& data) {
  return static_cast<uint32_t>(crc32_z(
      crc32(0, nullptr, 0), reinterpret_cast<const unsigned char*>(data.data()), data.size()));
}

// Inflates a raw deflate stream; fails the test unless it is one complete
// stream with nothing after it.
std::string Inflate(const std::string& deflated) {
  z_stream zs{};
  // Negative window bits select raw deflate, with no zlib header or checksum.
  EXPECT_EQ(inflateInit2(&zs, -MAX_WBITS), Z_OK);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  zs.avail_in = static_cast<uInt>(deflated.size());
  std::string out;
  char buf[65536];
  int rc;
  // Runs until inflate returns something other than Z_OK. A truncated stream ends with Z_BUF_ERROR
  // and so fails the check for Z_STREAM_END.
  do {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    out.append(buf, sizeof buf - zs.avail_out);
  } while (rc == Z_OK);
  EXPECT_EQ(rc, Z_STREAM_END);
  EXPECT_EQ(zs.avail_in, 0u) << "bytes after the end of the stream";
  inflateEnd(&zs);
  return out;
}

// A source handing out odd-sized pieces, so blocks never line up with reads.
ByteSource ChoppySource(const std::string& data) {
  auto pos = std::make_shared<size_t>(0);
  // Holds the string by reference, so it must outlive the source.
  return [&data, pos](char* buf, size_t cap, size_t* got, std::string*) {
    // A 65536-byte block takes five reads of 12345 bytes and one of 3811, which exercises the
    // refill loop of ReadBlock.
    size_t n = std::min({cap, data.size() - *pos, size_t{12345}});
    std::memcpy(buf, data.data() + *pos, n);
    *pos += n;
    *got = n;
    return true;
  };
}

TEST(DeflateParallel, MakesOneStreamThatInflatesToTheInput) {
  constexpr size_t kBlock = 64 << 10;
  // The sizes sit on both sides of a block boundary. After exactly one full block, the end shows
  // only when the next read returns nothing; one byte less and the short block itself marks the
  // end. The 3000007-byte case makes 46 blocks, more than the 10 slots of five threads, so slots
  // are reused.
  struct Case {
    const char* label;
    std::string data;
  } cases[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"one block less one", test::MixedData(kBlock - 1, 1)},
      {"exactly one block", test::MixedData(kBlock, 2)},
      {"one block and one byte", test::MixedData(kBlock + 1, 3)},
      {"many blocks", test::MixedData(3 * 1000 * 1000 + 7, 4)},
      {"zeros", std::string(1 << 20, '\0')},
  };
  for (const Case& c : cases) {
    for (unsigned threads : {1u, 2u, 5u}) {
      SCOPED_TRACE(std::string(c.label) + ", threads " + std::to_string(threads));
      std::string out;
      ByteSink sink = [&](std::string_view d, std::string*) {
        out.append(d);
        return true;
      };
      ParallelDeflateOptions options;
      options.threads = threads;
      options.block_size = kBlock;
      DeflateResult result;
      std::string err;
      ASSERT_TRUE(DeflateParallel(ChoppySource(c.data), sink, options, &result, &err)) << err;
      EXPECT_EQ(Inflate(out), c.data);
      EXPECT_EQ(result.crc32, Crc(c.data));
      EXPECT_EQ(result.uncompressed_size, c.data.size());
      // The count includes the two bytes of the closing block.
      EXPECT_EQ(result.compressed_size, out.size());
    }
  }
}

// Each block is primed with the input before it, so repeats that cross a
// block boundary still compress.
TEST(DeflateParallel, BlocksSeeThePrecedingInput) {
  // Pseudo-random bytes barely compress by themselves, so any saving must come from repeats. The
  // chunk of 20000 bytes is shorter than the 32 KiB window, which keeps the previous copy within
  // reach.
  std::string chunk;
  uint32_t x = 5;
  for (int i = 0; i < 20000; ++i) {
    x = x * 1664525u + 1013904223u;
    chunk += static_cast<char>(x >> 24);
  }
  std::string data;
  while (data.size() < (1 << 20)) data += chunk;
  std::string out;
  ByteSink sink = [&](std::string_view d, std::string*) {
    out.append(d);
    return true;
  };
  ParallelDeflateOptions options;
  options.threads = 2;
  options.block_size = 64 << 10;
  DeflateResult result;
  std::string err;
  ASSERT_TRUE(DeflateParallel(MemorySource(data), sink, options, &result, &err)) << err;
  // Cold blocks would cost at least 20000 literal bytes each, 16 of them.
  EXPECT_LT(out.size(), 60000u);
  EXPECT_EQ(Inflate(out), data);
}

TEST(DeflateParallel, PassesOnSourceAndSinkFailures) {
  // 5 MiB makes 80 blocks against 6 slots, so the sink fails while much of the input is still
  // unread.
  const std::string data = test::MixedData(5 << 20, 8);
  ParallelDeflateOptions options;
  options.threads = 3;
  options.block_size = 64 << 10;
  DeflateResult result;
  std::string err;

  size_t calls = 0;
  ByteSource failing_source = [&](char* buf, size_t cap, size_t* got, std::string* e) {
    // Each 65536-byte block takes two calls, of 50000 and 15536 bytes, so call 20 fails halfway
    // through the tenth block. Earlier blocks may still be with the workers, and the call must
    // return all the same.
    if (++calls == 20) {
      *e = "payload/x: Input/output error";
      return false;
    }
    *got = std::min(cap, size_t{50000});
    std::memset(buf, 'a', *got);
    return true;
  };
  ByteSink discard = [](std::string_view, std::string*) { return true; };
  EXPECT_FALSE(DeflateParallel(failing_source, discard, options, &result, &err));
  EXPECT_EQ(err, "payload/x: Input/output error");

  size_t sunk = 0;
  ByteSink failing_sink = [&](std::string_view, std::string* e) {
    // The sink gets one call per block, so this refuses the third fragment.
    if (++sunk == 3) {
      *e = "out: No space left on device";
      return false;
    }
    return true;
  };
  EXPECT_FALSE(DeflateParallel(MemorySource(data), failing_sink, options, &result, &err));
  EXPECT_EQ(err, "out: No space left on device");

  // Set last, since the options are shared with the cases above. The level is tried before any
  // input is read.
  options.level = 42;
  EXPECT_FALSE(DeflateParallel(MemorySource(data), discard, options, &result, &err));
  EXPECT_NE(err.find("level 42"), std::string::npos) << err;
}

TEST(DeflateParallel, ArchiveEntriesPassOtherReaders) {
  const std::string big = test::MixedData(6 << 20, 12);
  const std::string small = test::MixedData(1000, 13);
  test::TempDir dir;
  const std::string path = dir.Path("parallel.bin");
  {
    ScopedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    // Bytes written ahead of the archive, so its entries do not start at offset 0 of the file.
    const std::string prefix = test::LauncherPrefix();
    ASSERT_TRUE(WriteAll(fd.get(), prefix.data(), prefix.size()));
    ZipWriter writer(fd.get(), path);
    ParallelDeflateOptions options;
    options.threads = 3;
    options.block_size = 256 << 10;
    std::string err;
    ASSERT_TRUE(writer.AddDirectory("META-INF/", 0, &err)) << err;
    // 6 MiB in 256 KiB blocks gives 24 blocks; the next two entries cover a single short block and
    // no block at all.
    ASSERT_TRUE(
        writer.AddFileParallel("resources/packs/pack-Core", 0, MemorySource(big), options, &err))
        << err;
    ASSERT_TRUE(writer.AddFileParallel("small", 0, MemorySource(small), options, &err)) << err;
    ASSERT_TRUE(writer.AddFileParallel("empty", 0, MemorySource(""), options, &err)) << err;
    ASSERT_TRUE(writer.Finish(&err)) << err;
  }
  std::string err;
  auto reader = ZipReader::Open(path, &err);
  ASSERT_TRUE(reader) << err;
  EXPECT_EQ(test::ReadEntry(*reader, "resources/packs/pack-Core"), big);
  EXPECT_EQ(test::ReadEntry(*reader, "small"), small);
  EXPECT_EQ(test::ReadEntry(*reader, "empty"), "");

  auto unzip = test::RunProcess({"unzip", "-t", path});
  // unzip exits with 1 for mere warnings, such as extra bytes before the archive, so the text of
  // its report is checked as well.
  EXPECT_TRUE(unzip.exit_code == 0 || unzip.exit_code == 1) << unzip.out << unzip.err;
  EXPECT_NE(unzip.out.find("No errors detected"), std::string::npos) << unzip.out;
  auto python = test::RunProcess(
      {"python3", "-c",
       "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); print(z.testzip()); "
       "print(len(z.read('resources/packs/pack-Core')))",
       path});
  EXPECT_EQ(python.exit_code, 0) << python.err;
  // testzip returns None when it finds no bad entry, which Python prints as the first line.
  EXPECT_EQ(python.out, "None\n" + std::to_string(big.size()) + "\n");
}

}  // namespace
}  // namespace tarvenix
