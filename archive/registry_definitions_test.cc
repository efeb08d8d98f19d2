/*
 * Checks ParseRegistrySpec from both sides: one document with three packs is compared value by
 * value with a table of expected results, and a list of small faulty documents is matched with the
 * message each must give. Both tests are driven by tables, so a new rule of the format can be
 * covered by a new row. A value added to the sample document needs a row as well, because the
 * totals are compared.
 */
#include "archive/registry_definitions.h"

#include <gtest/gtest.h>

namespace tarvenix {
namespace {

// A raw string, so the backslashes in key paths are single here and doubled in the expected table.
// The sample includes a value without saveprevious, quote entities that the XML parser turns into
// plain quotes, a decimal and a hexadecimal dword, and a whole pack inside an XML comment.
constexpr char kRegistrySpec[] = R"xml(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<registry>
  <pack name="Core_LM" condition="!installForCurrentUser">
    <!-- project files -->
    <value name="" keypath="SOFTWARE\Classes\.ioc" root="HKLM" string="iocFile" saveprevious="false"/>
    <value name="" keypath="SOFTWARE\Classes\iocFile" root="HKLM" string="Tarvenix"/>
    <value name="" keypath="SOFTWARE\Classes\iocFile\shell\open\command" root="HKLM"
           string="&quot;$INSTALL_PATH\Tarvenix.exe&quot; &quot;%1&quot;" saveprevious="false"/>
  </pack>
  <pack name="LM_Uninstall" condition="!installForCurrentUser">
    <value name="DisplayVersion"
           keypath="SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\$UNINSTALL_NAME"
           root="HKLM" string="$APP_VER" saveprevious="false"/>
    <value name="EstimatedSize"
           keypath="SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\$UNINSTALL_NAME"
           root="HKLM" dword="730281" saveprevious="false"/>
  </pack>
  <pack name="UninstallStuff" condition="installForCurrentUser">
    <value name="NoModify" keypath="Software\Example" root="HKCU" dword="0xFFFFFFFF"
           saveprevious="true"/>
  </pack>
  <!-- <pack name="Disabled"><value name="x" keypath="k" root="HKLM" string="s"/></pack> -->
</registry>
)xml";

TEST(RegistrySpecTest, ParsesPacksAndValuesInOrder) {
  RegistrySpec spec;
  std::string err;
  ASSERT_TRUE(ParseRegistrySpec(kRegistrySpec, "resources/RegistrySpec.xml", &spec, &err)) << err;
  // Three, not four: the pack inside the XML comment is not an element. As an ASSERT it also
  // guards the pack indexes used below.
  ASSERT_EQ(spec.packs.size(), 3u);
  EXPECT_EQ(spec.packs[0].name, "Core_LM");
  EXPECT_EQ(spec.packs[0].condition, "!installForCurrentUser");
  EXPECT_EQ(spec.packs[2].condition, "installForCurrentUser");

  using K = RegistrySpecValue::Kind;
  // Each row addresses a value by pack and position. The member that the kind leaves unused is
  // expected at its default, empty text or 0.
  const struct {
    size_t pack, index;
    const char* name;
    const char* key_path;
    RegistryRoot root;
    K kind;
    const char* string_value;
    uint32_t dword_value;
    bool save_previous;
  } cases[] = {
      {0, 0, "", "SOFTWARE\\Classes\\.ioc", RegistryRoot::kLocalMachine, K::kString, "iocFile", 0,
       false},
      {0, 1, "", "SOFTWARE\\Classes\\iocFile", RegistryRoot::kLocalMachine, K::kString, "Tarvenix",
       0, false},
      {0, 2, "", "SOFTWARE\\Classes\\iocFile\\shell\\open\\command", RegistryRoot::kLocalMachine,
       K::kString, "\"$INSTALL_PATH\\Tarvenix.exe\" \"%1\"", 0, false},
      {1, 0, "DisplayVersion",
       "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$UNINSTALL_NAME",
       RegistryRoot::kLocalMachine, K::kString, "$APP_VER", 0, false},
      {1, 1, "EstimatedSize",
       "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$UNINSTALL_NAME",
       RegistryRoot::kLocalMachine, K::kDword, "", 730281, false},
      {2, 0, "NoModify", "Software\\Example", RegistryRoot::kCurrentUser, K::kDword, "",
       0xFFFFFFFFu, true},
  };
  size_t values = 0;
  for (const RegistryPack& pack : spec.packs) values += pack.values.size();
  // Rows and values must agree in number, here 3 + 2 + 1 = 6, so a value without a row fails the
  // test.
  EXPECT_EQ(values, std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pack) + "/" + std::to_string(c.index));
    // Ends the test before an index past the end of the pack's values could be used.
    ASSERT_LT(c.index, spec.packs[c.pack].values.size());
    const RegistrySpecValue& v = spec.packs[c.pack].values[c.index];
    EXPECT_EQ(v.name, c.name);
    EXPECT_EQ(v.key_path, c.key_path);
    EXPECT_EQ(v.root, c.root);
    EXPECT_EQ(v.kind, c.kind);
    EXPECT_EQ(v.string_value, c.string_value);
    EXPECT_EQ(v.dword_value, c.dword_value);
    EXPECT_EQ(v.save_previous, c.save_previous);
  }
}

TEST(RegistrySpecTest, Errors) {
  // Wraps one value element in a pack named P, which is why the messages for values begin with
  // "r.xml: pack 'P': ".
  auto pack = [](const std::string& value) {
    return "<registry><pack name='P'>" + value + "</pack></registry>";
  };
  // The dword rows cover the edges of the number format: 4294967296 is one above the largest
  // 32-bit value, -1 has a sign, 0x has no digits after its prefix, and the last text is empty.
  const struct {
    std::string xml;
    // Only the beginning of the message, since the row for malformed XML leaves out the detail
    // that follows the colon.
    const char* err;
  } cases[] = {
      {"<shortcuts/>", "r.xml: root element is <shortcuts>, expected <registry>"},
      {"<registry><pack name='P'>", "r.xml: malformed XML: "},
      {"<registry><pack condition='c'/></registry>", "r.xml: pack without a name"},
      {pack("<value name='v' root='HKLM' string='s'/>"),
       "r.xml: pack 'P': value 'v' has no keypath"},
      {pack("<value name='v' keypath='k' root='HKCR' string='s'/>"),
       "r.xml: pack 'P': value 'v': root \"HKCR\" is not HKLM or HKCU"},
      {pack("<value name='v' keypath='k' root='HKLM'/>"),
       "r.xml: pack 'P': value 'v' needs exactly one of string and dword"},
      {pack("<value name='v' keypath='k' root='HKLM' string='s' dword='1'/>"),
       "r.xml: pack 'P': value 'v' needs exactly one of string and dword"},
      {pack("<value name='v' keypath='k' root='HKLM' dword='4294967296'/>"),
       "r.xml: pack 'P': value 'v': dword \"4294967296\" is not a 32-bit number"},
      {pack("<value name='v' keypath='k' root='HKLM' dword='-1'/>"),
       "r.xml: pack 'P': value 'v': dword \"-1\" is not a 32-bit number"},
      {pack("<value name='v' keypath='k' root='HKLM' dword='0x'/>"),
       "r.xml: pack 'P': value 'v': dword \"0x\" is not a 32-bit number"},
      {pack("<value name='v' keypath='k' root='HKLM' dword=''/>"),
       "r.xml: pack 'P': value 'v': dword \"\" is not a 32-bit number"},
      {pack("<value name='v' keypath='k' root='HKLM' string='s' saveprevious='yes'/>"),
       "r.xml: pack 'P': value 'v': saveprevious \"yes\" is not true or false"},
  };
  for (const auto& c : cases) {
    RegistrySpec spec;
    // One pack is put in beforehand, so a failing parse that cleared the output would show as a
    // count of 0.
    spec.packs.resize(1);
    std::string err;
    EXPECT_FALSE(ParseRegistrySpec(c.xml, "r.xml", &spec, &err)) << c.xml;
    // With position 0, rfind can match only at the start, which makes this a test for a prefix.
    EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
    EXPECT_EQ(spec.packs.size(), 1u);
  }
}

}  // namespace
}  // namespace tarvenix
