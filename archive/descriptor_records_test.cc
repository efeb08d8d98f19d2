// Typed descriptor records: round trips of every kind, the sharing the
// records rely on, and what their decoders reject.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/collections.h"
#include "archive/conditions_record.h"
#include "archive/console_prefs_record.h"
#include "archive/custom_data_record.h"
#include "archive/dynamic_variable_record.h"
#include "archive/gui_prefs_record.h"
#include "archive/info_record.h"
#include "archive/installation_information.h"
#include "archive/java_harness_test_support.h"
#include "archive/langpacks_record.h"
#include "archive/object_stream_reader.h"
#include "archive/object_stream_writer.h"
#include "archive/pack_info_record.h"
#include "archive/panel_record.h"
#include "archive/vars_record.h"

namespace tarvenix {
namespace {

using test::FixtureCatalogue;

// Encodes `value`, decodes it, compares, and encodes the result again.
template <typename T>
void ExpectRoundTrip(const char* label, const T& value,
                     bool (*encode)(const T&, std::string*, std::string*),
                     bool (*decode)(std::string_view, T*, std::string*)) {
  std::string bytes, again, err;
  // A failed ASSERT leaves only this helper, so the calling test still goes on to its next kind.
  // The label tells the kinds apart in the output.
  ASSERT_TRUE(encode(value, &bytes, &err)) << label << ": " << err;
  T back{};
  ASSERT_TRUE(decode(bytes, &back, &err)) << label << ": " << err;
  EXPECT_TRUE(back == value) << label;
  // Equality of the records would not show a changed field order or an object written twice, so
  // the second encoding must also match the first byte for byte.
  ASSERT_TRUE(encode(back, &again, &err)) << label << ": " << err;
  EXPECT_EQ(again, bytes) << label;
}

TEST(DescriptorRecordsTest, EveryKindRoundTrips) {
  ExpectRoundTrip("info", test::FixtureInfo(), EncodeInfo, DecodeInfo);
  ExpectRoundTrip("vars", test::FixtureVars(), EncodeVars, DecodeVars);
  ExpectRoundTrip("panels", test::FixturePanels(), EncodePanels, DecodePanels);
  ExpectRoundTrip("gui prefs", test::FixtureGuiPrefs(), EncodeGuiPrefs, DecodeGuiPrefs);
  ExpectRoundTrip("console prefs", ConsolePrefsRecord{true}, EncodeConsolePrefs,
                  DecodeConsolePrefs);
  ExpectRoundTrip("dynamic variables", test::FixtureDynamicVariables(), EncodeDynamicVariables,
                  DecodeDynamicVariables);
  ExpectRoundTrip("custom data", test::FixtureCustomData(), EncodeCustomData, DecodeCustomData);
  ExpectRoundTrip("languages", std::vector<std::string>{"eng"}, EncodeLangpacks, DecodeLangpacks);
  // Rules, dynamic conditions and installer requirements are covered here with empty contents
  // only, which checks their container and not any element.
  ExpectRoundTrip("rules", OpaqueEntries{}, EncodeRules, DecodeRules);
  ExpectRoundTrip("dynamic conditions", std::vector<JavaOpaque>{}, EncodeDynamicConditions,
                  DecodeDynamicConditions);
  ExpectRoundTrip("installer requirements", std::vector<JavaOpaque>{}, EncodeInstallerRequirements,
                  DecodeInstallerRequirements);
  ExpectRoundTrip("pack catalogue", FixtureCatalogue(), EncodePackCatalogue, DecodePackCatalogue);
  ExpectRoundTrip("installation information", test::FixtureInstallationInformation(),
                  EncodeInstallationInformation, DecodeInstallationInformation);
}

TEST(DescriptorRecordsTest, OpaqueValuesSurviveARoundTrip) {
  // Values the engine does not interpret come back as they were written,
  // including a non-empty one.
  PanelRecord panel = test::FixturePanels()[0];
  panel.configuration.ref = MakeHashMap({{MakeJavaString("k"), MakeJavaString("v")}});
  panel.post_validation_actions.ref = MakeArrayList({MakeJavaString("action")});
  InfoRecord info = test::FixtureInfo();
  info.authors.ref = MakeArrayList({MakeJavaString("someone")});
  info.tempdirs.ref = MakeHashSet({MakeJavaString("/tmp/x")});
  ExpectRoundTrip("panel", std::vector<PanelRecord>{panel}, EncodePanels, DecodePanels);
  ExpectRoundTrip("info", info, EncodeInfo, DecodeInfo);
}

TEST(DescriptorRecordsTest, LaterPanelsReferToTheFirstOnesDescriptorsAndEnum) {
  std::string bytes, err;
  ASSERT_TRUE(EncodePanels(test::FixturePanels(), &bytes, &err)) << err;
  auto count = [&](const std::string& text) {
    // Java streams write a string as a two-byte big-endian length and then its text, so "readme"
    // is searched as 00 06 and the six letters. The length keeps the 33-character Panel class name
    // from matching inside the 49-character name of its nested enum. The braces build a
    // two-character string; parentheses would mean zero copies of one character. The zero high
    // byte limits the helper to texts under 256 bytes.
    std::string needle = std::string{0, static_cast<char>(text.size())} + text;
    size_t n = 0;
    for (size_t at = bytes.find(needle); at != std::string::npos; at = bytes.find(needle, at + 1)) {
      ++n;
    }
    return n;
  };
  // Each text must appear in full exactly once. A count of 2 would mean that a repeated
  // descriptor, enum constant or string was written again instead of as a reference to the first.
  EXPECT_EQ(count("com.izforge.izpack.api.data.Panel"), 1u);
  EXPECT_EQ(count("com.izforge.izpack.api.data.Panel$ConfirmQuitType"), 1u);
  EXPECT_EQ(count("java.util.HashSet"), 1u);
  EXPECT_EQ(count("DYNAMIC"), 1u);
  EXPECT_EQ(count("readme"), 1u);
}

TEST(DescriptorRecordsTest, FileMapValueIsTheKeysOwnFileObject) {
  std::string bytes, err;
  ASSERT_TRUE(EncodePackCatalogue(FixtureCatalogue(), &bytes, &err)) << err;
  JavaRef content;
  // The generic object graph is decoded here instead of the pack records, because a record holds a
  // path as plain data and could not show whether two fields were one object.
  ASSERT_TRUE(DecodeObjectStream(bytes, &content, &err)) << err;
  std::vector<JavaRef> packs;
  ASSERT_TRUE(DecodeArrayList(content, &packs, &err)) << err;
  JavaEntries files;
  ASSERT_TRUE(DecodeMap(std::get<JavaRef>(*packs[0]->AsObject()->FindField("files")), &files, &err))
      << err;
  ASSERT_EQ(files.size(), 9u);
  for (const auto& [key, value] : files) {
    // Both sides are shared pointers, so this compares identity. Two separate File objects with
    // the same path would fail.
    EXPECT_EQ(value, std::get<JavaRef>(*key->AsObject()->FindField("packedFile")));
  }
}

TEST(DescriptorRecordsTest, CoreFileMapGetsTheJdkTableSize) {
  std::vector<PackInfoRecord> packs = FixtureCatalogue();
  PackInfoRecord& core = packs[0];
  // The first pack starts with nine files, so the clones are numbered 9 to 10648. Each one copies
  // the current last file, which puts its instance id one above its predecessor's, and takes the
  // size before it is appended as its path suffix, so no two clones share an id or a path.
  while (core.files.size() < 10649) {
    PackFileRecord f = core.files.back();
    f.instance_id += 1;
    f.target_path = "$INSTALL_PATH/db/mcu/" + std::to_string(core.files.size());
    f.packed_file = "/build/payload/db/mcu/" + std::to_string(core.files.size());
    core.files.push_back(f);
  }
  std::string bytes, err;
  ASSERT_TRUE(EncodePackCatalogue(packs, &bytes, &err)) << err;
  // LinkedHashMap: threshold 12288 among its fields, then 16384 buckets and
  // 10649 entries in its write method's block.
  EXPECT_NE(bytes.find(std::string("\x3f\x40\x00\x00\x00\x00\x30\x00", 8)), std::string::npos);
  // 0x77 opens a short data block and 0x08 is its length: two big-endian ints, 0x4000 = 16384
  // buckets and 0x2999 = 10649 entries.
  EXPECT_NE(bytes.find(std::string("\x77\x08\x00\x00\x40\x00\x00\x00\x29\x99", 10)),
            std::string::npos);
  std::vector<PackInfoRecord> back;
  ASSERT_TRUE(DecodePackCatalogue(bytes, &back, &err)) << err;
  EXPECT_TRUE(back == packs);
}

// The catalogue with the last pack's linked file made a back-reference to the
// first pack's stored record, as a writer that keeps one object for both does.
std::string CatalogueWithSharedLink(JavaRef* stored_key) {
  std::vector<PackInfoRecord> packs = FixtureCatalogue();
  JavaRef core = PackInfoToJava(packs.front());
  JavaEntries core_files;
  std::string err;
  // Here and below EXPECT is used because ASSERT needs a function that returns void. A failure is
  // recorded and the function runs on.
  EXPECT_TRUE(
      DecodeMap(std::get<JavaRef>(*core->AsObject()->FindField("files")), &core_files, &err));
  *stored_key = core_files[2].first;  // setup_desktop_entry.sh

  PackFileRecord linked = packs.back().files[0];
  // The link's own copy of the record is dropped before the conversion, since the field is filled
  // by hand below with the object taken from the first pack.
  linked.linked_pack_file.record.reset();
  JavaRef packed_file;
  // The converted object is copied out of its node, patched and wrapped in a new node.
  // PackFileToJava also hands back the File it used for packedFile. That same object has to become
  // the map's value, because the decoder refuses a value that is not the key's own packedFile.
  JavaObject object = *PackFileToJava(linked, &packed_file)->AsObject();
  int index = PackFileClassDesc()->FindField("linkedPackFile");
  // FindField gives a position within the fields of PackFile's own descriptor, and class_data[0]
  // holds the values in that same order.
  object.class_data[0].values[index] = *stored_key;
  JavaRef key = std::make_shared<JavaNode>(JavaNode{object});

  JavaRef desktop = JavaObjectBuilder(PackInfoClassDesc())
                        .SetRef("executables", MakeArrayList({}))
                        .SetRef("files", MakeLinkedHashMap({{key, packed_file}}))
                        .SetRef("pack", PackToJava(packs.back().pack))
                        .SetRef("parsables", MakeArrayList({}))
                        .SetRef("updateChecks", MakeArrayList({}))
                        .Build();
  std::string bytes;
  // Both packs must go into one stream: the stored record is written in full inside the first
  // pack, so its second occurrence can be written as a reference.
  EXPECT_TRUE(EncodeObjectStream(MakeArrayList({core, desktop}), &bytes, &err)) << err;
  return bytes;
}

TEST(DescriptorRecordsTest, LinkedFileMayBeABackReferenceToTheStoredRecord) {
  JavaRef stored_key;
  std::string bytes = CatalogueWithSharedLink(&stored_key);
  std::vector<PackInfoRecord> packs;
  std::string err;
  ASSERT_TRUE(DecodePackCatalogue(bytes, &packs, &err)) << err;
  ASSERT_EQ(packs.size(), 2u);
  const PackFileRecord& linked = packs[1].files[0];
  ASSERT_NE(linked.linked_pack_file.record, nullptr);
  // The decoded link owns a full record, so it can be compared by value with the third file of the
  // first pack, the one the helper linked to.
  EXPECT_TRUE(*linked.linked_pack_file.record == packs[0].files[2]);
  // The literal offset and length guard against both decoded records being wrong in the same way,
  // which the comparison above would not notice.
  EXPECT_EQ(linked.linked_pack_file.record->stream_offset, 15086);
  EXPECT_EQ(linked.linked_pack_file.record->length, 1371);
}

TEST(DescriptorRecordsTest, RejectsRecordsItCannotRepresent) {
  std::string err;
  // Each case below builds a well-formed stream with one thing wrong in it, so a rejection comes
  // from the record decoder and not from the stream reader. All cases share err, so every message
  // check must directly follow its own decode call.
  auto encode = [&](JavaRef content) {
    std::string bytes;
    EXPECT_TRUE(EncodeObjectStream(content, &bytes, &err)) << err;
    return bytes;
  };
  std::vector<PackInfoRecord> catalogue = FixtureCatalogue();

  // A file map whose value is some other file.
  PackFileRecord file = catalogue[1].files[0];
  JavaRef other_value =
      JavaObjectBuilder(PackInfoClassDesc())
          .SetRef("executables", MakeArrayList({}))
          .SetRef("files", MakeLinkedHashMap({{PackFileToJava(file), MakeFile("/elsewhere")}}))
          .SetRef("pack", PackToJava(catalogue[1].pack))
          .Build();
  // A panel whose enum constant is unknown, or null.
  auto panel_with = [&](JavaRef quit_type) {
    JavaObject object = *PanelToJava(test::FixturePanels()[0])->AsObject();
    // Panel's own fields are in class_data[1], because a Java stream puts the data of a superclass
    // before that of its subclass. Index 0 would patch the wrong class.
    object.class_data[1].values[PanelClassDesc()->FindField("confirmQuitType")] = quit_type;
    return JavaRef(std::make_shared<JavaNode>(JavaNode{object}));
  };
  // An Info of another serial version.
  JavaClassDescPtr old_info = std::make_shared<JavaClassDesc>(*InfoClassDesc());
  std::const_pointer_cast<JavaClassDesc>(old_info)->serial_version = 1;
  JavaObject info_object = *InfoToJava(test::FixtureInfo())->AsObject();
  // Only the descriptor is exchanged. Name and field values stay valid, so the serial version
  // alone has to cause the rejection.
  info_object.desc = old_info;

  std::vector<PackInfoRecord> packs;
  std::vector<PanelRecord> panels;
  InfoRecord info;
  VarsRecord vars;
  std::vector<DynamicVariableRecord> variables;

  EXPECT_FALSE(DecodePackCatalogue(encode(MakeArrayList({other_value})), &packs, &err));
  // Positions in messages count from 1, so files[0] is reported as file 1. The pack is named by
  // its own name.
  EXPECT_NE(err.find("pack Old DataBases file 1: the map's value is not the file's packedFile"),
            std::string::npos)
      << err;
  // The constant has the right enum class and only its name is unknown, so this reaches the lookup
  // of the name. The null case further down stops earlier, at the check for an enum constant.
  EXPECT_FALSE(DecodePanels(
      encode(MakeArrayList({panel_with(MakeJavaEnum(ConfirmQuitTypeClassDesc(), "NEVER"))})),
      &panels, &err));
  EXPECT_NE(err.find("panelsOrder panel 1: Panel.confirmQuitType: unknown constant NEVER"),
            std::string::npos)
      << err;
  EXPECT_FALSE(DecodePanels(encode(MakeArrayList({panel_with(nullptr)})), &panels, &err));
  EXPECT_NE(err.find("Panel.confirmQuitType: expected a constant of"), std::string::npos) << err;
  EXPECT_FALSE(DecodeInfo(encode(std::make_shared<JavaNode>(JavaNode{info_object})), &info, &err));
  EXPECT_NE(err.find("info: Info: expected a com.izforge.izpack.api.data.Info, found another "
                     "version of it"),
            std::string::npos)
      << err;
  EXPECT_FALSE(DecodeInfo(encode(MakeArrayList({})), &info, &err));
  EXPECT_NE(err.find("found java.util.ArrayList"), std::string::npos) << err;
  // A HashMap holds the same kind of entries as a Properties, yet the class has to match exactly.
  EXPECT_FALSE(DecodeVars(encode(MakeHashMap({})), &vars, &err));
  EXPECT_NE(err.find("vars: expected a java.util.Properties, found java.util.HashMap"),
            std::string::npos)
      << err;
  // A live Properties cannot hold one key twice, but a list of entries in a stream can. The
  // decoder has to refuse it rather than pick one of the two values.
  EXPECT_FALSE(
      DecodeVars(encode(MakeProperties(JavaEntries{{MakeJavaString("a"), MakeJavaString("1")},
                                                   {MakeJavaString("a"), MakeJavaString("2")}})),
                 &vars, &err));
  EXPECT_NE(err.find("vars: repeated key a"), std::string::npos) << err;
  EXPECT_FALSE(
      DecodeVars(encode(MakeProperties(JavaEntries{{MakeJavaString("a"), nullptr}})), &vars, &err));
  EXPECT_NE(err.find("vars value of a: expected a string, found null"), std::string::npos) << err;
  // The value field gets a bare string where a PlainValue object is expected. The record type has
  // no place for values of other classes, so decoding must fail instead of dropping the value.
  JavaRef foreign_value =
      JavaObjectBuilder(DynamicVariableClassDesc()).SetRef("value", MakeJavaString("true")).Build();
  EXPECT_FALSE(DecodeDynamicVariables(encode(MakeArrayList({foreign_value})), &variables, &err));
  EXPECT_NE(err.find("dynvariables variable 1: DynamicVariableImpl.value: expected a "
                     "com.izforge.izpack.core.variable.PlainValue, found java.lang.String"),
            std::string::npos)
      << err;

  std::string out;
  // The encoder applies the same rule as the decoder, so a record with a repeated key fails before
  // it becomes a stream that could not be read back.
  VarsRecord repeated{{{"a", "1"}, {"a", "2"}}};
  EXPECT_FALSE(EncodeVars(repeated, &out, &err));
  EXPECT_EQ(err, "vars: repeated key a");
}

TEST(DescriptorRecordsTest, ModifiersAreWrittenInJavaStringOrder) {
  GuiPrefsRecord prefs;
  // The input is deliberately unsorted, so the order read back cannot be the order given. The last
  // two keys are U+FF41 (ef bd 81) and U+1F600 (f0 9f 98 80). Compared by bytes, ef comes before
  // f0; compared by UTF-16 units, d83d comes before ff41.
  prefs.modifier = {
      {"b", "1"}, {"Z", "2"}, {"a", "3"}, {"\xef\xbd\x81", "4"}, {"\xf0\x9f\x98\x80", "5"}};
  std::string bytes, err;
  ASSERT_TRUE(EncodeGuiPrefs(prefs, &bytes, &err)) << err;
  GuiPrefsRecord back;
  ASSERT_TRUE(DecodeGuiPrefs(bytes, &back, &err)) << err;
  // By UTF-16 units: a character beyond the BMP (a surrogate pair, D83D...)
  // sorts before U+FF41, unlike in UTF-8 byte order.
  std::vector<std::pair<std::string, std::string>> expected = {
      {"Z", "2"}, {"a", "3"}, {"b", "1"}, {"\xf0\x9f\x98\x80", "5"}, {"\xef\xbd\x81", "4"}};
  // The result differs from the order in prefs, so a GuiPrefsRecord compares equal after a round
  // trip only if its modifiers were already in this order.
  EXPECT_EQ(back.modifier, expected);
}

TEST(DescriptorRecordsTest, SharedValuesCannotBlowUpTheRecords) {
  // 3,000 variables that all name one 60,000-byte string by reference: the
  // stream stays small, its records would not.
  std::string big(60000, 'x');
  JavaRef text = MakeJavaString(big);
  JavaEntries entries;
  for (int i = 0; i < 3000; ++i) entries.emplace_back(MakeJavaString(std::to_string(i)), text);
  std::string bytes, err;
  ASSERT_TRUE(EncodeObjectStream(MakeProperties(std::move(entries)), &bytes, &err)) << err;
  // The bound leaves room for one copy of the big string. That takes about 60,000 bytes, and the
  // 3,000 short keys with a five-byte reference each add about 35,000. A second copy of the string
  // would exceed it.
  ASSERT_LT(bytes.size(), 100000u);
  VarsRecord vars;
  // Expanded into records, the values would take 3,000 * 60,000 = 180,000,000 bytes, so decoding
  // has to stop with an error although the stream itself is valid.
  EXPECT_FALSE(DecodeVars(bytes, &vars, &err));
  EXPECT_NE(err.find("shared too often"), std::string::npos) << err;
}

TEST(DescriptorRecordsTest, InstallationInformationHoldsExactlyTwoContents) {
  std::string bytes, err;
  ASSERT_TRUE(EncodeInstallationInformation(test::FixtureInstallationInformation(), &bytes, &err))
      << err;
  InstallationInformation info;
  // 0x70 is the stream's code for null, a complete content by itself. It is therefore refused for
  // being a third content, not for being malformed.
  EXPECT_FALSE(DecodeInstallationInformation(bytes + "\x70", &info, &err));
  EXPECT_NE(err.find("1 bytes after the two contents"), std::string::npos) << err;
  // Read as a single-content stream, the variables are left over.
  JavaRef content;
  EXPECT_FALSE(DecodeObjectStream(bytes, &content, &err));
  EXPECT_NE(err.find("bytes after the stream's content"), std::string::npos) << err;
}

}  // namespace
}  // namespace tarvenix
