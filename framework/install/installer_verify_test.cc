/*
 * Builds small installer files, damages each in one known way and compares what
 * VerifyInstallerFile reports. The table test edits the archive description before it is written,
 * so the entries' checksums fit the damaged content and the fault has to come out of decoding, or
 * of matching the catalogue with its streams. The checksum test alters the finished file instead,
 * and the last test hands over a file that is no archive. Failures are compared in order and by
 * their beginnings, which leaves the lower-level error text behind them free to change.
 */
#include "framework/install/installer_verify.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/zip_reader.h"
#include "common/test_support.h"
#include "framework/install/startup_archive_test_support.h"

namespace tarvenix {
namespace {

// Both lengths agree, so a pack with this one file describes exactly `size` bytes.
PackFileRecord StoredFile(const std::string& target, int64_t size) {
  PackFileRecord file;
  file.target_path = target;
  file.size = file.length = size;
  return file;
}

// Core holds one file of five bytes, Docs and WinOnly nothing.
test::StartupArchive SoundArchive() {
  test::StartupArchive a = test::ProductLikeArchive();
  a.packs[0].files = {StoredFile("$INSTALL_PATH/a.txt", 5)};
  // In the order of the packs, which the damage functions rely on: index 0 is Core's stream and
  // index 1 is Docs'. "hello" supplies the five bytes that a.txt claims.
  a.extra_entries = {{"resources/packs/pack-Core", "hello"},
                     {"resources/packs/pack-Docs", ""},
                     {"resources/packs/pack-WinOnly", ""}};
  return a;
}

TEST(InstallerVerifyTest, NamesEveryFaultAndGoesOnAfterEach) {
  struct Case {
    const char* label;
    std::function<void(test::StartupArchive*)> damage;
    std::vector<std::string> failures;  // each the start of a line
  };
  const Case cases[] = {
      {"sound", [](test::StartupArchive*) {}, {}},
      {"pack stream shorter than its files",
       [](test::StartupArchive* a) { a->extra_entries[0].second = "hell"; },
       {"pack Core: the catalogue describes 5 bytes, its stream packs/pack-Core holds 4"}},
      {"pack stream missing, and a second fault",
       [](test::StartupArchive* a) {
         // With Docs' stream gone, WinOnly's empty one is still there, so its new file gives 1
         // byte described against 0 held. Two failures prove that the first did not stop the run.
         a->extra_entries.erase(a->extra_entries.begin() + 1);
         a->packs[2].files = {StoredFile("$INSTALL_PATH/w.txt", 1)};
       },
       {"pack Docs: its stream is missing",
        "pack WinOnly: the catalogue describes 1 bytes, its stream packs/pack-WinOnly holds 0"}},
      {"linked file outside its stored copy's stream",
       [](test::StartupArchive* a) {
         PackFileRecord link = StoredFile("$INSTALL_PATH/a.txt", 5);
         link.stream_resource_name = "packs/pack-Core";
         // Offset 3 plus length 5 ends at 8, past the 5 bytes of Core's stream.
         link.stream_offset = 3;
         PackFileRecord file = StoredFile("$INSTALL_PATH/docs/a.txt", 5);
         // Docs' own stream stays empty and no byte count failure is expected: a linked file takes
         // no bytes from the stream of its own pack.
         file.linked_pack_file.record = std::make_shared<PackFileRecord>(link);
         a->packs[1].files = {file};
       },
       {"pack Docs: $INSTALL_PATH/docs/a.txt: its stored copy lies outside packs/pack-Core"}},
      {"record that does not decode",
       [](test::StartupArchive* a) {
         // The regular record is left out first, so that the undecodable bytes are the one entry
         // under this name.
         a->omit.insert("vars");
         a->extra_entries.emplace_back("resources/vars", "not a record");
       },
       {"record vars cannot be decoded: "}},
      {"record missing",
       [](test::StartupArchive* a) { a->omit.insert("panelsOrder"); },
       {"record panelsOrder is missing"}},
      {"message table that does not parse",
       [](test::StartupArchive* a) { a->langpack = "<langpack><str"; },
       {"Failed to read resource: langpacks/eng.xml ("}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::TempDir dir;
    test::StartupArchive archive = SoundArchive();
    c.damage(&archive);
    test::WriteStartupArchive(archive, dir.Path("installer"));
    const VerifyReport report = VerifyInstallerFile(dir.Path("installer"));
    // Fatal, because the loop below indexes the report by the expected count.
    ASSERT_EQ(report.failures.size(), c.failures.size())
        << ::testing::PrintToString(report.failures);
    for (size_t i = 0; i < c.failures.size(); ++i) {
      EXPECT_TRUE(report.failures[i].starts_with(c.failures[i])) << report.failures[i];
    }
    // A pack counts as checked even when its stream is missing or wrong.
    EXPECT_EQ(report.packs, 3u);
    EXPECT_EQ(report.sound(), c.failures.empty());
  }
}

TEST(InstallerVerifyTest, ADamagedEntryIsCaughtByItsChecksum) {
  test::TempDir dir;
  const std::string path = dir.Path("installer");
  test::WriteStartupArchive(SoundArchive(), path);
  // One byte of the pack's compressed data inverted.
  std::string err;
  std::optional<ZipReader> zip = ZipReader::Open(path, &err);
  ASSERT_TRUE(zip) << err;
  const ZipEntry* entry = zip->Find("resources/packs/pack-Core");
  ASSERT_NE(entry, nullptr);
  std::string bytes = test::ReadFile(path);
  const size_t header = zip->archive_start() + entry->local_header_offset;
  const auto u16 = [&bytes](size_t at) {
    return static_cast<size_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
  };
  // The data follows the 30 fixed bytes of the local header, the name (length at 26) and the extra
  // field (length at 28). For this 25-character name and no extra field that is header + 55.
  const size_t data = header + 30 + u16(header + 26) + u16(header + 28);
  // The headers stay intact, so the archive still opens and the damage shows only once the entry
  // is read.
  bytes[data + entry->compressed_size / 2] ^= 0x5a;
  test::WriteFile(path, bytes);
  const VerifyReport report = VerifyInstallerFile(path);
  // The same damage is not reported a second time as a fault of pack Core.
  ASSERT_EQ(report.failures.size(), 1u) << ::testing::PrintToString(report.failures);
  EXPECT_TRUE(report.failures[0].starts_with("resources/packs/pack-Core: ")) << report.failures[0];
  // Cuts off the counts before the first colon, so the test does not depend on how many entries
  // the archive has.
  EXPECT_EQ(report.Summary().substr(report.Summary().find(": ")),
            ": 1 failure; the installer file is damaged");
}

TEST(InstallerVerifyTest, AFileThatIsNoArchiveIsOneFailure) {
  test::TempDir dir;
  test::WriteFile(dir.Path("installer"), "#!/bin/sh\n");
  const VerifyReport report = VerifyInstallerFile(dir.Path("installer"));
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_NE(report.failures[0].find(dir.Path("installer")), std::string::npos)
      << report.failures[0];
}

}  // namespace
}  // namespace tarvenix
