// Archives past 4 GiB, written for real and read by the JDK, unzip and our
// reader. Each test moves several GiB through the disk, so these run apart
// from the others (ctest label "long").

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/zip_format.h"
#include "archive/zip_reader.h"
#include "archive/zip_writer.h"
#include "common/file_util.h"
#include "common/scoped_fd.h"
#include "common/test_support.h"

namespace tarvenix {
namespace {

using test::RunProcess;
using test::TempDir;
using test::WriteFile;

constexpr uint64_t kBigSize = (uint64_t{17} << 30) / 4;  // 4.25 GiB
constexpr int64_t kMtime = 1700000000;

// The JDK's view of an archive: per entry its name, size and compressed size,
// and the CRC-32 it computes from the data it inflates.
constexpr char kListZip[] = R"(
import java.util.zip.*;
public class ListZip {
  public static void main(String[] args) throws Exception {
    try (ZipFile z = new ZipFile(args[0])) {
      var it = z.entries();
      byte[] buf = new byte[1 << 20];
      while (it.hasMoreElements()) {
        ZipEntry e = it.nextElement();
        CRC32 crc = new CRC32();
        long n = 0;
        try (var in = z.getInputStream(e)) {
          for (int r; (r = in.read(buf)) > 0; n += r) crc.update(buf, 0, r);
        }
        System.out.println(e.getName() + " " + e.getSize() + " " + n + " " + crc.getValue());
      }
    }
  }
}
)";

uint32_t Crc(std::string_view data, uint32_t crc = 0) {
  return static_cast<uint32_t>(
      crc32_z(crc, reinterpret_cast<const unsigned char*>(data.data()), data.size()));
}

uint32_t CrcOfZeros(uint64_t size) {
  const std::string zeros(1 << 20, '\0');
  uint32_t crc = 0;
  for (uint64_t left = size; left > 0;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, zeros.size()));
    crc = Crc(std::string_view(zeros).substr(0, n), crc);
    left -= n;
  }
  return crc;
}

// Streams the entry through our reader; "size crc".
std::string ReadThrough(const ZipReader& reader, const std::string& name) {
  const ZipEntry* entry = reader.Find(name);
  if (entry == nullptr) return "missing";
  std::string err;
  auto stream = reader.OpenEntry(*entry, &err);
  if (!stream) return err;
  std::vector<char> buf(1 << 20);
  uint64_t total = 0;
  uint32_t crc = 0;
  for (;;) {
    size_t got = 0;
    if (!stream->Read(buf.data(), buf.size(), &got, &err)) return err;
    if (got == 0 && stream->at_end()) break;
    crc = Crc(std::string_view(buf.data(), got), crc);
    total += got;
  }
  return std::to_string(total) + " " + std::to_string(crc);
}

void ExpectUnzipTestsClean(const std::string& path) {
  auto r = RunProcess({"unzip", "-tq", path});
  // 1 is unzip's "warnings only": it mentions a prefix as extra leading bytes.
  EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.out << r.err;
  EXPECT_NE(r.out.find("No errors detected"), std::string::npos) << r.out << r.err;
}

std::string JavaListing(const TempDir& dir, const std::string& path) {
  WriteFile(dir.Path("ListZip.java"), kListZip);
  auto r = RunProcess({test::JdkPath("bin/java"), dir.Path("ListZip.java"), path});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

// An entry whose deflated bytes pass 4 GiB, and one after it whose local
// header does, behind a launcher-like prefix: every ZIP64 field at once.
TEST(LargeArchive, WriterPassesFourGiB) {
  TempDir dir;
  const std::string path = dir.Path("large.bin");
  const std::string prefix(6000, 'L');
  const std::string small = "small entry\n";
  const std::string after = "written past 4 GiB\n";
  {
    ScopedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    ASSERT_TRUE(WriteAll(fd.get(), prefix.data(), prefix.size()));
    ZipWriter writer(fd.get(), path);
    std::string err;
    ASSERT_TRUE(writer.AddDirectory("META-INF/", kMtime, &err)) << err;
    ASSERT_TRUE(writer.AddBytes("small", kMtime, small, &err)) << err;
    // Deflate's stored blocks: incompressible-sized output without the time
    // it takes to compress anything.
    ASSERT_TRUE(writer.BeginPrecompressed("big", kMtime, &err, kBigSize)) << err;
    std::string block(5 + 65535, '\0');
    for (uint64_t left = kBigSize; left > 0;) {
      const uint16_t n = static_cast<uint16_t>(std::min<uint64_t>(left, 65535));
      left -= n;
      std::string header(5, '\0');
      header[0] = left == 0 ? 1 : 0;
      zip::StoreU16(reinterpret_cast<unsigned char*>(&header[1]), n);
      zip::StoreU16(reinterpret_cast<unsigned char*>(&header[3]), static_cast<uint16_t>(~n));
      ASSERT_TRUE(writer.AppendPrecompressed(header + std::string(n, '\0'), &err)) << err;
    }
    ASSERT_TRUE(writer.EndPrecompressed(CrcOfZeros(kBigSize), kBigSize, &err)) << err;
    ASSERT_TRUE(writer.AddBytes("after", kMtime, after, &err)) << err;
    ASSERT_TRUE(writer.Finish(&err)) << err;
  }

  std::string err;
  auto reader = ZipReader::Open(path, &err);
  ASSERT_TRUE(reader) << err;
  EXPECT_EQ(reader->archive_start(), prefix.size());
  ASSERT_EQ(reader->entries().size(), 4u);
  EXPECT_GT(reader->Find("big")->compressed_size, kBigSize);
  EXPECT_GT(reader->Find("after")->local_header_offset, uint64_t{4} << 30);
  const std::string big = std::to_string(kBigSize) + " " + std::to_string(CrcOfZeros(kBigSize));
  EXPECT_EQ(ReadThrough(*reader, "big"), big);
  EXPECT_EQ(ReadThrough(*reader, "after"), "19 " + std::to_string(Crc(after)));

  ExpectUnzipTestsClean(path);
  EXPECT_EQ(JavaListing(dir, path),
            "META-INF/ 0 0 0\n"
            "small 12 12 " +
                std::to_string(Crc(small)) + "\nbig " + std::to_string(kBigSize) + " " + big +
                "\nafter 19 19 " + std::to_string(Crc(after)) + "\n");
}

// A payload file of 4.25 GiB (sparse, so only its size costs nothing) makes a
// pack stream past 4 GiB, built by the real compiler.
TEST(LargeArchive, CompilerPacksAPayloadPastFourGiB) {
  TempDir dir;
  WriteFile(dir.Path("payload/readme.txt"), "read me\n");
  {
    ScopedFd fd(::open(dir.Path("payload/big.img").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_TRUE(fd.valid());
    ASSERT_EQ(::ftruncate(fd.get(), static_cast<off_t>(kBigSize)), 0);
  }
  WriteFile(dir.Path("d.xml"), R"(<?xml version="1.0" encoding="UTF-8"?>
<installer-description format="1">
  <launcher src="${bin}/launcher"/>
  <code>
    <manifest src="${res}/META-INF/MANIFEST.MF"/>
    <uninstaller-manifest src="${res}/uninstaller-META-INF/MANIFEST.MF"/>
  </code>
  <info app-name="Large" app-version="1.0" installation-sub-path="Large" installer-base="Large"/>
  <panels><panel id="install" class="com.bv.lumivane.install.QXInstallPanel"/></panels>
  <languages><language code="eng"/></languages>
  <packs>
    <pack name="Core" description="everything" source="payload">
      <tree src="." target="$INSTALL_PATH"/>
    </pack>
  </packs>
</installer-description>
)");
  const std::string out = dir.Path("installer");
  auto r = RunProcess({test::BinPath("tarvenix-compile"), "--quiet", "--threads", "2", "--level",
                       "1", "-D", "bin=" + test::BinPath(""), "-D",
                       "res=" + test::SourcePath("resources"), "-o", out, dir.Path("d.xml")});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  std::string err;
  auto reader = ZipReader::Open(out, &err);
  ASSERT_TRUE(reader) << err;
  const ZipEntry* pack = reader->Find("resources/packs/pack-Core");
  ASSERT_NE(pack, nullptr);
  const uint64_t stream_size = kBigSize + 8;  // the readme, after big.img
  EXPECT_EQ(pack->uncompressed_size, stream_size);
  const uint32_t crc = Crc("read me\n", CrcOfZeros(kBigSize));
  const std::string expected = std::to_string(stream_size) + " " + std::to_string(crc);
  EXPECT_EQ(ReadThrough(*reader, pack->name), expected);

  ExpectUnzipTestsClean(out);
  const std::string listing = JavaListing(dir, out);
  EXPECT_NE(listing.find("\nresources/packs/pack-Core " + std::to_string(stream_size) + " " +
                         expected + "\n"),
            std::string::npos)
      << listing;
}

}  // namespace
}  // namespace tarvenix
