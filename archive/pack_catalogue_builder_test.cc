/*
 * Exercises the catalogue builder through its public function, with small helpers that build
 * entries and packs in memory. One test runs two packs through a single call and checks the file
 * records, the link between the packs, the stream plans and the pack totals. The other makes the
 * layout fail and checks that the message names the pack.
 */
#include "archive/pack_catalogue_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "archive/pack_stream_reader.h"

namespace tarvenix {
namespace {

using ::testing::ElementsAre;

// Source and size keep their defaults, which the builder does not read for a directory.
CatalogueEntry Dir(const std::string& target) {
  CatalogueEntry e;
  e.record.is_directory = true;
  e.record.target_path = target;
  return e;
}

// The override type differs from the record's default, kFalse, so a builder that dropped it would
// be noticed.
CatalogueEntry File(const std::string& target, uint64_t size, std::pair<uint64_t, uint64_t> source,
                    int64_t mtime = 100) {
  CatalogueEntry e;
  e.record.target_path = target;
  e.record.mtime = mtime;
  e.record.override_type = OverrideType::kAskTrue;
  e.size = size;
  e.source = source;
  return e;
}

CataloguePack Pack(const std::string& name, std::vector<CatalogueEntry> entries) {
  CataloguePack p;
  p.pack.name = name;
  p.pack.description = "the " + name + " files";
  p.entries = std::move(entries);
  return p;
}

TEST(PackCatalogueBuilderTest, StoresEachPayloadFileOnceAndLinksLaterPacksToIt) {
  CataloguePack core = Pack("Core", {Dir("$INSTALL_PATH/db"), File("$INSTALL_PATH/a", 5, {1, 1}),
                                     File("$INSTALL_PATH/db/b", 3, {1, 2}),
                                     // The same payload file twice in one pack: stored twice.
                                     File("$INSTALL_PATH/a2", 5, {1, 1})});
  core.pack.condition = "izpack.linuxinstall";
  core.executables.resize(1);
  core.executables[0].path = "$INSTALL_PATH/a";
  // Size 0 and mtime 999 differ from the stored copy's 5 and 100, so the assertions can tell whose
  // values the linked record carries.
  CatalogueEntry copy = File("$INSTALL_PATH/copy", 0, {1, 1}, 999);
  copy.record.condition = "izpack.windowsinstall";
  // The empty file /tmp/raw has a source of its own, so it is stored rather than linked: it takes
  // offset 7, the end of the stream, and adds no bytes.
  CataloguePack extra =
      Pack("Extra", {copy, File("$INSTALL_PATH/d", 7, {2, 1}), File("/tmp/raw", 0, {2, 2})});

  std::vector<PackInfoRecord> records;
  std::vector<PackStreamContents> streams;
  std::string err;
  ASSERT_TRUE(BuildPackCatalogueRecords({core, extra}, &records, &streams, &err)) << err;
  ASSERT_EQ(records.size(), 2u);
  ASSERT_EQ(streams.size(), 2u);

  const std::vector<PackFileRecord>& c = records[0].files;
  ASSERT_EQ(c.size(), 4u);
  std::vector<int64_t> offsets, lengths;
  std::vector<int32_t> ids;
  std::vector<std::string> packed;
  // Flattens both packs into one sequence: positions 0 to 3 are Core, 4 to 6 are Extra.
  for (const auto& list : {records[0].files, records[1].files}) {
    for (const PackFileRecord& f : list) {
      offsets.push_back(f.stream_offset);
      lengths.push_back(f.length);
      ids.push_back(f.instance_id);
      packed.push_back(f.packed_file.value_or("(none)"));
    }
  }
  // Core: the directory has -1, then 0, 0 + 5 = 5 and 5 + 3 = 8. Extra starts again: -1 for the
  // link, 0 for d, and 7 after d's bytes.
  EXPECT_THAT(offsets, ElementsAre(-1, 0, 5, 8, -1, 0, 7));
  EXPECT_THAT(lengths, ElementsAre(0, 5, 3, 5, 5, 7, 0));
  EXPECT_THAT(ids, ElementsAre(0, 1, 2, 3, 4, 5, 6));
  EXPECT_THAT(packed, ElementsAre("db", "a", "db/b", "a2", "copy", "d", "/tmp/raw"));
  EXPECT_EQ(c[0].stream_resource_name, std::nullopt);
  EXPECT_EQ(c[1].stream_resource_name, PackStreamResourceName("Core"));
  EXPECT_EQ(c[1].override_type, OverrideType::kAskTrue);
  EXPECT_EQ(c[3].linked_pack_file.record, nullptr);

  // The linked file carries the first stored copy whole, with its sizes and
  // mtime, and keeps what its own pack says of it.
  const PackFileRecord& linked = records[1].files[0];
  ASSERT_NE(linked.linked_pack_file.record, nullptr);
  // Whole-record equality includes the instance id and stream offset, so this proves the link goes
  // to "a" and not to "a2", which has the same source.
  EXPECT_EQ(*linked.linked_pack_file.record, c[1]);
  EXPECT_EQ(linked.size, 5);
  EXPECT_EQ(linked.mtime, 100);
  EXPECT_EQ(linked.stream_resource_name, std::nullopt);
  EXPECT_EQ(linked.condition, "izpack.windowsinstall");
  EXPECT_EQ(linked.target_path, "$INSTALL_PATH/copy");

  EXPECT_EQ(streams[0].entry_name, "resources/" + PackStreamResourceName("Core"));
  // These are entry indices, not positions among the stored files: index 0 is missing in Core
  // because it is the directory, and in Extra because it is the link.
  EXPECT_THAT(streams[0].stored, ElementsAre(1, 2, 3));
  // 5 + 3 + 5, with the repeated payload file counted twice.
  EXPECT_EQ(streams[0].length, 13u);
  EXPECT_THAT(streams[1].stored, ElementsAre(1, 2));
  EXPECT_EQ(streams[1].length, 7u);

  // Pack sizes count linked bytes too; the rest of the pack is as described.
  EXPECT_EQ(records[0].pack.size, 13);
  EXPECT_EQ(records[0].pack.file_size, 13);
  // 5 linked bytes plus 7 and 0 stored ones.
  EXPECT_EQ(records[1].pack.size, 12);
  EXPECT_EQ(records[0].pack.condition, "izpack.linuxinstall");
  EXPECT_EQ(records[0].pack.description, "the Core files");
  EXPECT_EQ(records[0].executables, core.executables);
}

TEST(PackCatalogueBuilderTest, AStreamPastTheLargestOffsetNamesItsPack) {
  // Two files of 2^62 bytes put the third one's start at 2^63, one more than the largest int64_t,
  // though it still fits in uint64_t.
  const uint64_t huge = uint64_t{1} << 62;
  std::vector<PackInfoRecord> records;
  std::vector<PackStreamContents> streams;
  std::string err;
  EXPECT_FALSE(BuildPackCatalogueRecords(
      {Pack("Big", {File("$INSTALL_PATH/x", huge, {1, 1}), File("$INSTALL_PATH/y", huge, {1, 2}),
                    File("$INSTALL_PATH/z", 1, {1, 3})})},
      &records, &streams, &err));
  EXPECT_THAT(err, ::testing::StartsWith("pack 'Big': pack stream too long"));
}

}  // namespace
}  // namespace tarvenix
