/*
 * Checks the description parser by feeding it one complete sample document, first unchanged and
 * then with small text edits. The unchanged sample must come back as a filled structure, with
 * defines substituted, paths resolved and defaults applied. The edited copies must return nothing
 * and yield an exact error text, so wording, line numbers and message order are all pinned here.
 * The sample, the defines and the replace helper are shared by these tests, and changing the
 * sample's line layout shifts the expected line numbers. Two further tests cover a file that can't
 * be opened and the entry name rules.
 */
#include "compiler/description_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tarvenix {
namespace {

// A complete description; the error cases below each break one line of it.
const char kValid[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<installer-description format="1">
  <launcher src="${bin}/launcher"/>
  <code>
    <manifest src="res/META-INF/MANIFEST.MF"/>
    <tree src="${classes}"/>
    <file entry="com/x/engine" src="${bin}/engine"/>
    <tree prefix="com/bv/" src="res/com/bv"/>
    <uninstaller-manifest src="res/uninstaller-META-INF/MANIFEST.MF"/>
  </code>
  <info app-name="App" app-version="1.2" app-url="https://example.invalid/$${x}"
        installation-sub-path="A/B" installer-base="App-1.2" reboot-action="ask"
        single-instance="false"/>
  <variables>
    <variable name="one" value="1"/>
    <variable name="two" value=""/>
  </variables>
  <panels>
    <panel id="readme" class="p.Hello"/>
  </panels>
  <gui-prefs width="800" height="600" resizable="true">
    <modifier key="useHeadingPanel" value="yes"/>
  </gui-prefs>
  <console-prefs console-reader="false"/>
  <dynamic-variables>
    <dynamic-variable name="D" value="true" check-once="false"/>
  </dynamic-variables>
  <custom-data>
    <uninstaller-content>
      <entries under="com/bv/"/>
      <entry name="com/x/engine"/>
    </uninstaller-content>
    <listener kind="installer" class="p.Listener"><os family="windows"/></listener>
    <listener kind="uninstaller" class="p.Un"/>
  </custom-data>
  <languages><language code="eng"/></languages>
  <resources>
    <resource name="langpacks/eng.xml" src="/abs/eng.xml"/>
  </resources>
  <packs>
    <pack name="Core" description="core files" source="payload/core" hidden="true">
      <file src="a.sh" target="$INSTALL_PATH/a.sh" override="update"/>
      <tree src="." target="$INSTALL_PATH/"/>
      <executable path="$INSTALL_PATH/a.sh" type="jar" stage="postinstall" on-failure="warn"
                  keep-file="true" main-class="p.Main"><arg value="-x"/></executable>
    </pack>
    <pack name="Other pack" description="other">
      <file src="/elsewhere/b" target="$INSTALL_PATH/sub/b"/>
    </pack>
  </packs>
</installer-description>
)";

// Both values are absolute, so a source that starts with one of these names is not anchored at the
// description's directory: ${bin}/launcher becomes /build/bin/launcher. The undefined-name cases
// rely on "klasses" being absent from this map.
const BuildDefines kDefines = {{"bin", "/build/bin"}, {"classes", "/build/classes"}};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  // A pattern that no longer matches the sample fails the test here and names the pattern;
  // otherwise the unedited text would be parsed and the failure would look like a parser fault.
  // EXPECT is needed because the ASSERT macros return without a value and can't be used in a
  // function that returns a string.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(DescriptionParserTest, ReadsEveryPart) {
  std::string err;
  // The path need not exist, since the text is in memory. Its directory, /src/inst, is what the
  // relative sources below are resolved against.
  auto d = ParseDescriptionText(kValid, "/src/inst/d.xml", kDefines, &err);
  // ASSERT ends the test here on failure, because the lines below dereference the optional. The
  // parser's message is printed as the reason.
  ASSERT_TRUE(d) << err;
  EXPECT_EQ(d->launcher, "/build/bin/launcher");
  EXPECT_EQ(d->manifest, "/src/inst/res/META-INF/MANIFEST.MF");
  ASSERT_EQ(d->code.size(), 3u);
  EXPECT_EQ(d->code[0].kind, CodeItem::Kind::kTree);
  // The first tree gives no prefix, which reads as an empty entry.
  EXPECT_EQ(d->code[0].entry, "");
  EXPECT_EQ(d->code[0].source, "/build/classes");
  EXPECT_EQ(d->code[1].entry, "com/x/engine");
  EXPECT_EQ(d->code[2].entry, "com/bv/");
  EXPECT_EQ(d->code[2].line, 8);
  // The sample has $${x}. The doubled dollar yields a literal ${x}, and no define named x is
  // looked up.
  EXPECT_EQ(d->info.app_url, "https://example.invalid/${x}");
  // reboot-action="ask" is stored as the number 2.
  EXPECT_EQ(d->info.reboot_action, 2);
  EXPECT_FALSE(d->info.single_instance);
  EXPECT_TRUE(d->info.write_installation_information);  // default
  ASSERT_EQ(d->variables.size(), 2u);
  // An empty value attribute counts as present: it gives an empty string and not a
  // missing-attribute error.
  EXPECT_EQ(d->variables[1].value, "");
  EXPECT_EQ(d->gui_prefs.width, 800);
  EXPECT_TRUE(d->gui_prefs.resizable);
  EXPECT_FALSE(d->console_reader);
  ASSERT_EQ(d->dynamic_variables.size(), 1u);
  EXPECT_FALSE(d->dynamic_variables[0].check_once);
  EXPECT_TRUE(d->dynamic_variables[0].auto_unset);
  // The whole <uninstaller-content> becomes one item that holds both of its lines, and each
  // listener becomes another, in document order.
  ASSERT_EQ(d->custom_data.size(), 3u);
  EXPECT_EQ(d->custom_data[0].kind, CustomDataSpec::Kind::kUninstallerJar);
  ASSERT_EQ(d->custom_data[0].contents.size(), 2u);
  // <entries under="com/bv/"> is stored as a prefix.
  EXPECT_TRUE(d->custom_data[0].contents[0].is_prefix);
  EXPECT_EQ(d->custom_data[1].os_constraints.size(), 1u);
  EXPECT_EQ(d->custom_data[1].os_constraints[0].family, "windows");
  // The <os> element names a family only, and the arch it leaves out stays unset instead of
  // becoming an empty string.
  EXPECT_FALSE(d->custom_data[1].os_constraints[0].arch.has_value());
  EXPECT_EQ(d->custom_data[2].kind, CustomDataSpec::Kind::kUninstallerListener);
  EXPECT_TRUE(d->custom_data[2].os_constraints.empty());
  EXPECT_EQ(d->resources[0].source, "/abs/eng.xml");
  ASSERT_EQ(d->packs.size(), 2u);
  const PackSpec& core = d->packs[0];
  EXPECT_TRUE(core.hidden);
  // The pack doesn't give this attribute, so true is the default.
  EXPECT_TRUE(core.required);
  // Two steps are joined here: the pack's source payload/core is resolved against /src/inst, and
  // a.sh is then resolved against that.
  EXPECT_EQ(core.items[0].source, "/src/inst/payload/core/a.sh");
  EXPECT_EQ(core.items[0].override_type, OverrideType::kUpdate);
  // src="." resolves to the pack's source directory itself, with no "/." left at the end.
  EXPECT_EQ(core.items[1].source, "/src/inst/payload/core");
  EXPECT_EQ(core.items[1].target, "$INSTALL_PATH");
  ASSERT_EQ(core.executables.size(), 1u);
  EXPECT_EQ(core.executables[0].type, ExecutableSpec::Type::kJar);
  EXPECT_EQ(core.executables[0].stage, ExecutableSpec::Stage::kPostInstall);
  EXPECT_EQ(core.executables[0].on_failure, ExecutableSpec::OnFailure::kWarn);
  EXPECT_TRUE(core.executables[0].keep_file);
  EXPECT_EQ(core.executables[0].main_class, "p.Main");
  EXPECT_EQ(core.executables[0].args, std::vector<std::string>{"-x"});
  // This pack has no source attribute, and an absolute item path is kept as it is.
  EXPECT_EQ(d->packs[1].items[0].source, "/elsewhere/b");
  // No override attribute is given, so this is the default.
  EXPECT_EQ(d->packs[1].items[0].override_type, OverrideType::kTrue);
}

// Each case edits the sample to cause exactly one message. The comparison covers the full text, so
// a second, follow-on message would fail the case too.
TEST(DescriptionParserTest, ErrorsNameFileLineAndProblem) {
  struct Case {
    const char* label;
    // These are std::string because the loop below compares them with literals using ==; with
    // plain char pointers that would compare addresses.
    std::string from, to;
    std::string expected;  // the whole message
  };
  const Case cases[] = {
      {"xml syntax", "<panels>", "<panels", "d.xml:19: XML error: Error parsing start element tag"},
      {"root", "<installer-description format=\"1\">", "<installer format=\"1\">",
       "d.xml:2: the root element must be <installer-description>, not <installer>"},
      {"format", "format=\"1\"", "format=\"2\"",
       "d.xml:2: unsupported description format '2' (this compiler reads 1)"},
      {"unknown element", "<console-prefs", "<console-preferences",
       "d.xml:24: <console-preferences> is not allowed in <installer-description>"},
      {"repeated element", "<languages>", "<info app-name=\"x\"/><languages>",
       "d.xml:36: <info> appears twice in <installer-description>"},
      {"unknown attribute", "resizable=\"true\"", "resizeable=\"true\"",
       "d.xml:21: <gui-prefs> has no attribute 'resizeable'"},
      {"repeated attribute", "name=\"one\"", "name=\"one\" name=\"uno\"",
       "d.xml:15: <variable> repeats attribute 'name'"},
      {"bool spelling", "hidden=\"true\"", "hidden=\"yes\"",
       "d.xml:41: <pack> attribute 'hidden' must be true or false, not 'yes'"},
      {"int range", "width=\"800\"", "width=\"0\"",
       "d.xml:21: <gui-prefs> attribute 'width' must be a whole number from 1 to 100000, not '0'"},
      {"int text", "height=\"600\"", "height=\"6oo\"",
       "d.xml:21: <gui-prefs> attribute 'height' must be a whole number from 1 to 100000, not "
       "'6oo'"},
      {"undefined define", "${classes}", "${klasses}",
       "d.xml:6: <tree> attribute 'src': ${klasses} is not defined (give it with -D "
       "klasses=...)"},
      {"unterminated define", "${bin}/engine", "${bin/engine",
       "d.xml:7: <file> attribute 'src': unterminated ${"},
      {"missing attribute", "<panel id=\"readme\" class=\"p.Hello\"/>", "<panel id=\"readme\"/>",
       "d.xml:19: <panel> needs the attribute 'class'"},
      {"override spelling", "override=\"update\"", "override=\"newer\"",
       "d.xml:42: <file> attribute 'override' must be one of false, true, askfalse, asktrue, "
       "update, not 'newer'"},
      {"target outside", "target=\"$INSTALL_PATH/a.sh\"", "target=\"/opt/a.sh\"",
       "d.xml:42: <file> target '/opt/a.sh' must be \"$INSTALL_PATH/\" followed by a relative path "
       "without empty, \".\" or \"..\" parts"},
      {"target climbs", "target=\"$INSTALL_PATH/a.sh\"", "target=\"$INSTALL_PATH/../a.sh\"",
       "d.xml:42: <file> target '$INSTALL_PATH/../a.sh' must be \"$INSTALL_PATH/\" followed by a "
       "relative path without empty, \".\" or \"..\" parts"},
      {"file target is root", "target=\"$INSTALL_PATH/a.sh\"", "target=\"$INSTALL_PATH/\"",
       "d.xml:42: <file> target '$INSTALL_PATH/' must be \"$INSTALL_PATH/\" followed by a relative "
       "path without empty, \".\" or \"..\" parts"},
      {"duplicate pack", "name=\"Other pack\"", "name=\"Core\"", "d.xml:47: duplicate pack 'Core'"},
      {"slash in pack name", "name=\"Other pack\"", "name=\"a/b\"",
       "d.xml:47: <pack> name 'a/b' must be non-empty, without slashes"},
      {"duplicate variable", "name=\"two\"", "name=\"one\"", "d.xml:16: duplicate variable 'one'"},
      {"main class on bin", "type=\"jar\"", "type=\"bin\"",
       "d.xml:44: <executable> main-class is only for type=\"jar\""},
      {"executable outside", "path=\"$INSTALL_PATH/a.sh\"", "path=\"/usr/bin/a.sh\"",
       "d.xml:44: <executable> path '/usr/bin/a.sh' must begin with \"$INSTALL_PATH/\""},
      {"generated resource", "name=\"langpacks/eng.xml\"", "name=\"packs.info\"",
       "d.xml:38: <resource> 'packs.info' is written by the compiler itself"},
      {"pack stream resource", "name=\"langpacks/eng.xml\"", "name=\"packs/pack-Core\"",
       "d.xml:38: <resource> 'packs/pack-Core' is written by the compiler itself"},
      {"bad entry name", "entry=\"com/x/engine\"", "entry=\"/com/x/engine\"",
       "d.xml:7: <file> entry '/com/x/engine' is not a valid entry name"},
      {"code under resources", "entry=\"com/x/engine\"", "entry=\"resources/engine\"",
       "d.xml:7: <file> 'resources/engine' lies under a folder that the compiler fills itself"},
      {"tree prefix", "prefix=\"com/bv/\"", "prefix=\"com/bv\"",
       "d.xml:8: <tree> prefix 'com/bv' must be empty or a directory entry name ending in \"/\""},
      {"language code", "code=\"eng\"", "code=\"en\"",
       "d.xml:36: <language> code 'en' must be a three-letter lower-case ISO 639 code"},
      {"text content", "<panel id=", "stray<panel id=", "d.xml:19: <panels> holds no text"},
      {"missing packs", "<packs>", "<!--", "d.xml:2: <installer-description> needs <packs>"},
      {"no manifest", "<manifest src=\"res/META-INF/MANIFEST.MF\"/>", "",
       "d.xml:4: <code> needs a <manifest>"},
      {"listener kind", "kind=\"uninstaller\"", "kind=\"remover\"",
       "d.xml:34: <listener> attribute 'kind' must be one of installer, uninstaller, not "
       "'remover'"},
      {"empty uninstaller content",
       "<entries under=\"com/bv/\"/>\n      <entry name=\"com/x/engine\"/>", "",
       "d.xml:29: <uninstaller-content> names no <entry> or <entries>"},
  };
  for (const Case& c : cases) {
    std::string text = Replace(kValid, c.from, c.to);
    // The first edit turned <packs> into a comment opening, so the closing tag must end that
    // comment. Left unterminated, it would be a syntax error instead of a missing <packs>. The
    // text in between must hold no "--", which XML forbids inside comments.
    if (c.from == "<packs>") text = Replace(text, "</packs>", "-->");
    // The closing tag has to follow the renamed root, or the mismatch would be an XML syntax error
    // and hide the root element message this case expects.
    if (c.to == "<installer format=\"1\">") {
      text = Replace(text, "</installer-description>", "</installer>");
    }
    std::string err;
    EXPECT_FALSE(ParseDescriptionText(text, "d.xml", kDefines, &err)) << c.label;
    EXPECT_EQ(err, c.expected) << c.label;
  }
}

// Independent faults are all reported in one run, one a line in document order;
// a fault that leaves nothing sound to judge stops at once.
TEST(DescriptionParserTest, ReportsEveryIndependentErrorAtOnce) {
  struct Case {
    const char* label;
    // Applied in order, each to the result of the one before, so an earlier replacement must not
    // create text that a later pattern would match first.
    std::vector<std::pair<std::string, std::string>> edits;
    std::vector<std::string> expected;
  };
  // These nine edits give eleven messages, because the panel edit alone causes three: the first
  // <panel> lacks its class, and the added empty one lacks both id and class. All replacements
  // stay within their line, which keeps the sample's numbering.
  const std::vector<std::pair<std::string, std::string>> scattered = {
      {"<launcher src=\"${bin}/launcher\"/>", "<!-- no launcher -->"},
      {"${classes}", "${klasses}"},
      {"width=\"800\"", "width=\"0\""},
      {"resizable=\"true\"", "resizable=\"yes\""},
      {"<panel id=\"readme\" class=\"p.Hello\"/>", "<panel id=\"readme\"/><panel/>"},
      {"code=\"eng\"", "code=\"en\""},
      {"override=\"update\"", "override=\"newer\""},
      {"path=\"$INSTALL_PATH/a.sh\"", "path=\"/usr/bin/a.sh\""},
      {"name=\"Other pack\"", "name=\"Core\""},
  };
  const Case cases[] = {
      {"scattered faults",
       scattered,
       {"d.xml:2: <installer-description> needs <launcher>",
        "d.xml:6: <tree> attribute 'src': ${klasses} is not defined (give it with -D "
        "klasses=...)",
        "d.xml:19: <panel> needs the attribute 'class'",
        "d.xml:19: <panel> needs the attribute 'id'",
        "d.xml:19: <panel> needs the attribute 'class'",
        "d.xml:21: <gui-prefs> attribute 'width' must be a whole number from 1 to 100000, not '0'",
        "d.xml:21: <gui-prefs> attribute 'resizable' must be true or false, not 'yes'",
        "d.xml:36: <language> code 'en' must be a three-letter lower-case ISO 639 code",
        "d.xml:42: <file> attribute 'override' must be one of false, true, askfalse, asktrue, "
        "update, not 'newer'",
        "d.xml:44: <executable> path '/usr/bin/a.sh' must begin with \"$INSTALL_PATH/\"",
        "d.xml:47: duplicate pack 'Core'"}},
      {"one element's checks",
       {{"<variable name=\"one\" value=\"1\"/>", "<variable nam=\"one\" valu=\"1\"/>"}},
       {"d.xml:15: <variable> has no attribute 'nam'",
        "d.xml:15: <variable> has no attribute 'valu'",
        "d.xml:15: <variable> needs the attribute 'name'",
        "d.xml:15: <variable> needs the attribute 'value'"}},
      {"xml syntax stops",
       {{"width=\"800\"", "width=\"0\""}, {"<languages>", "<languages"}},
       {"d.xml:36: XML error: Error parsing start element tag"}},
      {"format stops",
       {{"format=\"1\"", "format=\"2\" extra=\"x\""}, {"width=\"800\"", "width=\"0\""}},
       {"d.xml:2: <installer-description> has no attribute 'extra'",
        "d.xml:2: unsupported description format '2' (this compiler reads 1)"}},
  };
  for (const Case& c : cases) {
    std::string text = kValid;
    for (const auto& [from, to] : c.edits) text = Replace(text, from, to);
    std::string err;
    EXPECT_FALSE(ParseDescriptionText(text, "d.xml", kDefines, &err)) << c.label;
    std::string expected;
    // The newline goes between messages and not after the last, so the parser's text must not end
    // in one either.
    for (const std::string& line : c.expected) expected += (expected.empty() ? "" : "\n") + line;
    EXPECT_EQ(err, expected) << c.label;
  }
}

TEST(DescriptionParserTest, MissingFileIsNamed) {
  std::string err;
  EXPECT_FALSE(ParseDescriptionFile("/nonexistent/d.xml", {}, &err));
  // The path is followed by the system's error text and no line number, as no line was read.
  EXPECT_EQ(err, "/nonexistent/d.xml: No such file or directory");
}

TEST(DescriptionParserTest, EntryNames) {
  // The flag is the expected result with trailing slashes disallowed, the default. That is why
  // "a/" is false here, while "a/b/" passes below once they are allowed.
  const std::pair<const char*, bool> cases[] = {
      {"a", true},      {"a/b.class", true}, {"", false},   {"/a", false},   {"a//b", false},
      {"a/./b", false}, {"a/../b", false},   {"..", false}, {"a\\b", false}, {"a/", false},
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(IsValidEntryName(name), valid) << name;
  EXPECT_TRUE(IsValidEntryName("a/b/", true));
  // Allowing a trailing slash doesn't make a lone "/" valid, since no component stands before it.
  EXPECT_FALSE(IsValidEntryName("/", true));
}

}  // namespace
}  // namespace tarvenix
