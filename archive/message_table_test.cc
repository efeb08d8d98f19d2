/*
 * Parses small inline langpack documents and checks what the resulting tables answer. Two tests
 * share a base table with an override laid over it and read plain and formatted texts from the
 * result. The other two parse short documents of their own, for rejected input and for prefixes,
 * encodings and duplicate ids.
 */
#include "archive/message_table.h"

#include <gtest/gtest.h>

namespace tarvenix {
namespace {

// Two entries look alike but differ in rule: blank.content has blank element content and falls
// back to its txt, while InstallPanel.begin keeps its blank txt because attributes are not
// trimmed.
constexpr char kBase[] = R"xml(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<izpack:langpack version="5.0"
    xmlns:izpack="http://example.org/installer/langpack"
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
    xsi:schemaLocation="http://example.org/installer/langpack langpack.xsd">
  <!-- Window -->
  <str id="installer.madewith" txt="(Made with the installer framework)"/>
  <str id="installer.error" txt="Error"/>
  <str id="InstallPanel.begin" txt=" "/>
  <str id="FinishPanel.uninst.info" txt="An uninstaller program has been created in: "/>
  <str id="installer.reversetitle" txt="Installer"/>
  <!-- Entries below use element content -->
  <str id="content.only">
      Text from the content
  </str>
  <str id="content.wins" txt="from txt">from content</str>
  <str id="blank.content" txt="from txt">   </str>
  <str id="cdata"><![CDATA[<b>&bold</b>]]></str>
  <str id="escaped" txt="a &amp; b &lt;c&gt; &#x263A;"/>
  <str id="pattern" txt="Copy ''{0}'' to {1}?"/>
  <str id="bad.pattern" txt="Size {0,number}"/>
  <str txt="no id: ignored"/>
  <other id="other.element" txt="ignored"/>
  <!-- <str id="commented.out" txt="does not exist"/> -->
</izpack:langpack>
)xml";

// Two ids replace base entries and Hello.url adds an empty text. The commented-out entry must
// leave the base's installer.error in force.
constexpr char kOverride[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<izpack:langpack version="5.0" xmlns:izpack="http://example.org/installer/langpack">
  <str id="installer.madewith" txt="Brevalon"/>
  <str id="installer.reversetitle" txt="$APP_NAME Installation Wizard "/>
  <str id="Hello.url" txt=""/>
  <!-- <str id="installer.error" txt="hidden override"/> -->
</izpack:langpack>
)xml";

// Uses EXPECT because gtest's ASSERT macros return without a value, which a function returning a
// table cannot do.
MessageTable Merged() {
  MessageTable base, top;
  std::string err;
  EXPECT_TRUE(ParseMessageTable(kBase, "eng.xml", &base, &err)) << err;
  EXPECT_TRUE(ParseMessageTable(kOverride, "CustomLangPack.xml_eng", &top, &err)) << err;
  base.Overlay(top);
  return base;
}

TEST(MessageTableTest, LooksUpMergedTables) {
  const MessageTable table = Merged();
  const struct {
    const char* id;
    const char* text;
  } cases[] = {
      {"installer.madewith", "Brevalon"},
      {"installer.reversetitle", "$APP_NAME Installation Wizard "},
      {"installer.error", "Error"},
      {"Hello.url", ""},
      {"InstallPanel.begin", " "},
      {"FinishPanel.uninst.info", "An uninstaller program has been created in: "},
      {"content.only", "Text from the content"},
      {"content.wins", "from content"},
      {"blank.content", "from txt"},
      {"cdata", "<b>&bold</b>"},
      {"escaped", "a & b <c> \u263A"},
      {"no.such.id", "no.such.id"},
      {"commented.out", "commented.out"},
      {"other.element", "other.element"},
  };
  for (const auto& c : cases) EXPECT_EQ(table.Get(c.id), c.text) << c.id;
  // Get returns the id for an unknown entry, which an entry with that very text would do too, so
  // presence is checked separately. An empty text still counts as an entry.
  EXPECT_TRUE(table.Contains("Hello.url"));
  EXPECT_FALSE(table.Contains("commented.out"));
  // Twelve base entries plus Hello.url; the other two override entries reuse ids of the base. The
  // str without an id and the element named other add nothing.
  EXPECT_EQ(table.size(), 13u);
}

TEST(MessageTableTest, GetWithArgumentsFormatsPatterns) {
  const MessageTable table = Merged();
  EXPECT_EQ(table.Get("pattern", {"a.txt", "/tmp"}), "Copy 'a.txt' to /tmp?");
  // Without arguments the pattern is not formatted at all, so its doubled quotes stay doubled.
  EXPECT_EQ(table.Get("pattern"), "Copy ''{0}'' to {1}?");
  EXPECT_EQ(table.Get("pattern", {}), "Copy ''{0}'' to {1}?");
  // The formatter rejects the format type, so the argument is dropped and the raw text comes back.
  EXPECT_EQ(table.Get("bad.pattern", {"5"}), "Size {0,number}");
  // The id looks like a pattern, but an unknown id is returned before any formatting, so {0} is
  // not replaced by x.
  EXPECT_EQ(table.Get("missing.{0}", {"x"}), "missing.{0}");
}

TEST(MessageTableTest, ParseErrorsNameTheResourceAndKeepTheTable) {
  const struct {
    const char* xml;
    const char* error_start;
  } cases[] = {
      {"<icons><str id='a' txt='b'/></icons>", "t.xml: Invalid IzPack XML langpack file"},
      {"<langpackx/>", "t.xml: Invalid IzPack XML langpack file"},
      {"<langpack><str id='a' txt='b'/>", "t.xml: Failed to read langpack stream"},
      {"<langpack><str id='a' txt='b></langpack>", "t.xml: Failed to read langpack stream"},
      {"", "t.xml: Failed to read langpack stream"},
      {"<!-- only a comment -->", "t.xml: Failed to read langpack stream"},
      {"\xff\xfe\x00", "t.xml: Failed to read langpack stream"},
  };
  for (const auto& c : cases) {
    MessageTable table;
    // A prior entry makes a lost table visible: had the failed parse emptied it, Get would return
    // the id "kept" and not "yes".
    table.Set("kept", "yes");
    std::string err;
    EXPECT_FALSE(ParseMessageTable(c.xml, "t.xml", &table, &err)) << c.xml;
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test
    // that leaves the parser's own detail after it open.
    EXPECT_EQ(err.rfind(c.error_start, 0), 0u) << err;
    EXPECT_EQ(table.Get("kept"), "yes");
  }
}

// The Latin-1 byte E9 has to come out as the UTF-8 pair C3 A9, a leading byte order mark must not
// disturb the root element, and the second of two equal ids wins.
TEST(MessageTableTest, AcceptsAnyPrefixAndOtherEncodings) {
  const struct {
    std::string xml;
    const char* text;
  } cases[] = {
      {"<langpack><str id='k' txt='plain'/></langpack>", "plain"},
      {"<a:langpack xmlns:a='u'><a:str id='k' txt='prefixed'/></a:langpack>", "prefixed"},
      {"<?xml version='1.0' encoding='ISO-8859-1'?><langpack><str id='k' txt='caf\xe9'/>"
       "</langpack>",
       "caf\xc3\xa9"},
      {std::string("\xef\xbb\xbf<langpack><str id='k' txt='bom'/></langpack>"), "bom"},
      {"<langpack><str id='k' txt='first'/><str id='k' txt='second'/></langpack>", "second"},
  };
  for (const auto& c : cases) {
    MessageTable table;
    std::string err;
    ASSERT_TRUE(ParseMessageTable(c.xml, "t.xml", &table, &err)) << err;
    EXPECT_EQ(table.Get("k"), c.text) << c.xml;
  }
}

}  // namespace
}  // namespace tarvenix
