#ifndef ARCHIVE_ZIP_TEST_SUPPORT_H_
#define ARCHIVE_ZIP_TEST_SUPPORT_H_

// Helpers shared by the ZIP tests: archives behind a launcher-like prefix,
// written to files, and verbs that damage their bytes.

#include <fcntl.h>
#include <sys/stat.h>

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

namespace tarvenix::test {

// Deterministic bytes: half of it words (compressible), half noise.
inline std::string MixedData(size_t size, uint32_t seed = 1) {
  static const char* kWords[] = {
      "microcontroller ", "pin ", "clock ", "configuration ", "peripheral ", "GPIO\n", "timer ",
      "interrupt ",       "the ", "of ",    "UART\n",         "DMA "};
  std::string out;
  out.reserve(size);
  uint32_t x = seed * 2654435761u + 1;
  while (out.size() < size) {
    x = x * 1664525u + 1013904223u;
    if ((out.size() / 4096) % 2 == 0) {
      out += kWords[(x >> 16) % 12];
    } else {
      for (int i = 0; i < 4; ++i) out += static_cast<char>(x >> (8 * i));
    }
  }
  out.resize(size);
  return out;
}

// A prefix in front of the archive like the launcher: the built launcher when
// there is one, else an ELF-looking block of a few KB.
inline std::string LauncherPrefix() {
  for (const char* name : {"javaLauncher_17", "launcher"}) {
    std::string path = BinPath(name);
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        st.st_size < (16 << 20)) {
      return ReadFile(path);
    }
  }
  std::string prefix =
      "\x7f"
      "ELF\x02\x01\x01";
  prefix += MixedData(6000 - prefix.size(), 7);
  return prefix;
}

struct TestEntry {
  std::string name;  // ends in "/" for a directory
  std::string data;
};

// Writes `prefix` then an archive of `entries` to `path`; returns the
// archive's size, or fails the test.
inline uint64_t WriteArchiveFile(const std::string& path, const std::string& prefix,
                                 const std::vector<TestEntry>& entries,
                                 int64_t mtime = 1700000000) {
  ScopedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  EXPECT_TRUE(fd.valid()) << path;
  EXPECT_TRUE(WriteAll(fd.get(), prefix.data(), prefix.size()));
  ZipWriter writer(fd.get(), path);
  std::string err;
  for (const TestEntry& e : entries) {
    bool ok = e.name.back() == '/' ? writer.AddDirectory(e.name, mtime, &err)
                                   : writer.AddBytes(e.name, mtime, e.data, &err);
    EXPECT_TRUE(ok) << err;
  }
  EXPECT_TRUE(writer.Finish(&err)) << err;
  return writer.size();
}

// A small archive with the shape of the installer's: the marked META-INF/
// first, a manifest, files and directories, resources last.
inline std::vector<TestEntry> SampleEntries() {
  return {
      {"META-INF/", ""},
      {"com/", ""},
      {"com/bv/", ""},
      {"com/bv/Main.class", MixedData(3000, 2)},
      {"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMain-Class: Boot\r\n\r\n"},
      {"resources/empty", ""},
      {"resources/packs/pack-Old DataBases", MixedData(70000, 3)},
      {"resources/CustomLangPack.xml_eng", "<langpack/>"},
      {"resources/packs.info", MixedData(500, 4)},
  };
}

// Reads all of `entry`; fails the test on error.
inline std::string ReadEntry(const ZipReader& reader, const std::string& name) {
  const ZipEntry* entry = reader.Find(name);
  if (entry == nullptr) {
    ADD_FAILURE() << "no entry " << name;
    return {};
  }
  std::string out, err;
  EXPECT_TRUE(reader.ReadToString(*entry, 1 << 30, &out, &err)) << err;
  return out;
}

// Reads every entry of `reader` to its end; returns the first error, or "".
inline std::string DrainAll(const ZipReader& reader) {
  std::vector<char> buf(1 << 16);
  for (const ZipEntry& entry : reader.entries()) {
    std::string err;
    auto stream = reader.OpenEntry(entry, &err);
    if (!stream) return err;
    for (;;) {
      size_t got = 0;
      if (!stream->Read(buf.data(), buf.size(), &got, &err)) return err;
      if (got == 0) break;
    }
  }
  return "";
}

inline uint16_t U16At(const std::string& s, size_t pos) {
  return zip::LoadU16(reinterpret_cast<const unsigned char*>(s.data() + pos));
}
inline uint32_t U32At(const std::string& s, size_t pos) {
  return zip::LoadU32(reinterpret_cast<const unsigned char*>(s.data() + pos));
}
inline void PutU16At(std::string* s, size_t pos, uint16_t v) {
  zip::StoreU16(reinterpret_cast<unsigned char*>(s->data() + pos), v);
}
inline void PutU32At(std::string* s, size_t pos, uint32_t v) {
  zip::StoreU32(reinterpret_cast<unsigned char*>(s->data() + pos), v);
}

// Positions inside a file holding prefix + archive with no archive comment.
struct ArchiveLayout {
  size_t end_record = 0;        // file position of the end record
  size_t directory = 0;         // file position of the central directory
  size_t archive_start = 0;     // file position of the archive's first byte
  std::vector<size_t> central;  // file position of each central header
};

inline ArchiveLayout LayoutOf(const std::string& file) {
  ArchiveLayout l;
  l.end_record = file.size() - zip::kEndRecordSize;
  EXPECT_EQ(U32At(file, l.end_record), zip::kEndRecordSignature);
  uint32_t size = U32At(file, l.end_record + 12);
  uint32_t offset = U32At(file, l.end_record + 16);
  l.directory = l.end_record - size;
  l.archive_start = l.directory - offset;
  size_t pos = l.directory;
  for (uint16_t i = 0; i < U16At(file, l.end_record + 10); ++i) {
    l.central.push_back(pos);
    pos += zip::kCentralHeaderSize + U16At(file, pos + 28) + U16At(file, pos + 30) +
           U16At(file, pos + 32);
  }
  return l;
}

}  // namespace tarvenix::test

#endif  // ARCHIVE_ZIP_TEST_SUPPORT_H_
