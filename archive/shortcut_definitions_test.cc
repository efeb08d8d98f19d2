/*
 * Checks shortcut parsing from XML text to filled entries, and the choice of resource names. One
 * test runs a full document with variables, one covers defaults and unknown variables, one goes
 * through the error messages, and the last maps system names to resource names. Variables come
 * either from a map or from a lambda that knows no name.
 */
#include "archive/shortcut_definitions.h"

#include <gtest/gtest.h>

namespace tarvenix {
namespace {

// The commented-out programGroup and shortcut must leave no trace in the result: the first differs
// in location, the second would raise the shortcut count to 2. commandLine is left out on purpose
// of the default check, and the raw string keeps the backslashes single.
constexpr char kShortcutSpec[] = R"xml(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<shortcuts>
  <skipIfNotSupported/>
  <programGroup defaultName="Brevalon\Halvoria\Tarvenix" location="startMenu"/>
  <!--
  <programGroup defaultName="Brevalon/Halvoria/Tarvenix" location="applications"/>
  -->
  <shortcut
      name="Tarvenix"
      description="Tarvenix $APP_VER"
      type="Application"
      target="$INSTALL_PATH/Tarvenix.exe"
      workingDirectory="$INSTALL_PATH"
      iconFile="$INSTALL_PATH/help/Tarvenix.ico"
      iconIndex="0"
      programGroup="yes"
      desktop="yes"
      applications="no"
      startMenu="yes"
      startup="no"
      encoding="UTF-8"/>
  <!--
  <shortcut name="Uninstall Tarvenix" target="$INSTALL_PATH/Uninstaller/uninstall.sh"
      programGroup="yes" desktop="no"/>
  -->
</shortcuts>
)xml";

TEST(ShortcutSpecTest, ParsesWithVariablesReplacedFirst) {
  // The path holds an ampersand, quotes and angle brackets. Inserted unescaped into an attribute,
  // its first quote would end the attribute value and the parse would fail.
  const std::map<std::string, std::string, std::less<>> variables = {
      {"APP_VER", "6.18.1"}, {"INSTALL_PATH", "/opt/R&D \"x\" <new>"}};
  ShortcutSpec spec;
  std::string err;
  ASSERT_TRUE(ParseShortcutSpec(kShortcutSpec, "resources/shortcutSpec.xml",
                                MapVariableLookup(variables), &spec, &err))
      << err;
  EXPECT_TRUE(spec.skip_if_not_supported);
  ASSERT_TRUE(spec.program_group);
  EXPECT_EQ(spec.program_group->default_name, "Brevalon\\Halvoria\\Tarvenix");
  EXPECT_EQ(spec.program_group->location, "startMenu");
  // Exactly one entry proves that the commented-out shortcut was skipped, and guards the index
  // below.
  ASSERT_EQ(spec.shortcuts.size(), 1u);
  const ShortcutEntry& s = spec.shortcuts[0];
  EXPECT_EQ(s.name, "Tarvenix");
  EXPECT_EQ(s.description, "Tarvenix 6.18.1");
  EXPECT_EQ(s.type, "Application");
  EXPECT_EQ(s.target, "/opt/R&D \"x\" <new>/Tarvenix.exe");
  EXPECT_EQ(s.working_directory, "/opt/R&D \"x\" <new>");
  EXPECT_EQ(s.icon_file, "/opt/R&D \"x\" <new>/help/Tarvenix.ico");
  EXPECT_EQ(s.command_line, "");
  EXPECT_EQ(s.icon_index, 0);
  EXPECT_TRUE(s.program_group);
  EXPECT_TRUE(s.desktop);
  EXPECT_FALSE(s.applications);
  EXPECT_TRUE(s.start_menu);
  EXPECT_FALSE(s.startup);
  EXPECT_EQ(s.encoding, "UTF-8");
}

TEST(ShortcutSpecTest, UnknownVariablesStayAndDefaultsApply) {
  ShortcutSpec spec;
  std::string err;
  // Covers a negative icon index, an upper-case placement value and a second shortcut that has
  // nothing but a name.
  ASSERT_TRUE(ParseShortcutSpec(
      "<shortcuts><shortcut name='n' target='$INSTALL_PATH/t' iconIndex='-3' desktop='TRUE'/>"
      "<shortcut name='m'/></shortcuts>",
      "s.xml", [](std::string_view) { return std::nullopt; }, &spec, &err))
      << err;
  EXPECT_FALSE(spec.skip_if_not_supported);
  EXPECT_FALSE(spec.program_group);
  ASSERT_EQ(spec.shortcuts.size(), 2u);
  // With no known variable the reference reaches the entry as written, dollar sign included.
  EXPECT_EQ(spec.shortcuts[0].target, "$INSTALL_PATH/t");
  EXPECT_EQ(spec.shortcuts[0].icon_index, -3);
  EXPECT_TRUE(spec.shortcuts[0].desktop);
  EXPECT_EQ(spec.shortcuts[1].icon_index, 0);
  EXPECT_FALSE(spec.shortcuts[1].desktop);
  EXPECT_FALSE(spec.shortcuts[1].program_group);
}

TEST(ShortcutSpecTest, Errors) {
  const struct {
    const char* xml;
    const char* err;
  } cases[] = {
      {"<shortcut name='n'/>", "s.xml: root element is <shortcut>, expected <shortcuts>"},
      {"<shortcuts><shortcut name='n'></shortcuts>", "s.xml: malformed XML: "},
      {"<shortcuts><shortcut target='t'/></shortcuts>", "s.xml: shortcut without a name"},
      {"<shortcuts><shortcut name='n' desktop='maybe'/></shortcuts>",
       "s.xml: shortcut 'n': desktop=\"maybe\" is not yes or no"},
      {"<shortcuts><shortcut name='n' iconIndex='1x'/></shortcuts>",
       "s.xml: shortcut 'n': iconIndex=\"1x\" is not a number"},
      {"<shortcuts><shortcut name='n' iconIndex='99999999999'/></shortcuts>",
       "s.xml: shortcut 'n': iconIndex=\"99999999999\" is not a number"},
  };
  for (const auto& c : cases) {
    ShortcutSpec spec;
    // A sentinel: none of the documents contains skipIfNotSupported, so a parse that overwrote the
    // output despite failing would reset this to false.
    spec.skip_if_not_supported = true;
    std::string err;
    EXPECT_FALSE(ParseShortcutSpec(
        c.xml, "s.xml", [](std::string_view) { return std::nullopt; }, &spec, &err))
        << c.xml;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The malformed XML case needs it, since its expected text stops before the parser's own
    // description and offset.
    EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
    EXPECT_TRUE(spec.skip_if_not_supported);
  }
}

TEST(ShortcutSpecTest, ResourceNamesBySystem) {
  // "SunOS" contains "os" but does not start with "mac", so it stays with the Unix variant, as
  // does an empty name.
  const struct {
    const char* os_name;
    const char* first;
  } cases[] = {
      {"Linux", "Unix_shortcutSpec.xml"},   {"Windows 10", "Win_shortcutSpec.xml"},
      {"Mac OS X", "Mac_shortcutSpec.xml"}, {"FreeBSD", "Unix_shortcutSpec.xml"},
      {"SunOS", "Unix_shortcutSpec.xml"},   {"", "Unix_shortcutSpec.xml"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortcutSpecResourceNames(c.os_name),
              (std::vector<std::string>{c.first, "shortcutSpec.xml"}))
        << c.os_name;
  }
}

}  // namespace
}  // namespace tarvenix
