/*
 * Checks the substitution rules with a table of texts and expected results, then the length limit
 * for bare names and the escaping in the XML form. The table cases share one variable map through
 * a map-backed lookup.
 */
#include "archive/variable_substitution.h"

#include <gtest/gtest.h>

namespace tarvenix {
namespace {

// A and AB overlap to exercise the longest match, REF holds references that must not be expanded
// again, and "ENV[HOME]" has brackets, which are reachable only through the braced form.
const std::map<std::string, std::string, std::less<>> kVariables = {
    {"APP_NAME", "Tarvenix"},
    {"APP_VER", "6.18.1"},
    {"INSTALL_PATH", "/opt/tarvenix"},
    {"parsedVersion.majorVersion", "6"},
    {"A", "alpha"},
    {"AB", "alphabet"},
    {"REF", "$APP_NAME ${APP_VER}"},
    {"EMPTY", ""},
    {"ENV[HOME]", "/home/u"},
};

TEST(VariableSubstitutionTest, Replaces) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"$APP_NAME", "Tarvenix"},
      {"${APP_NAME}", "Tarvenix"},
      {"$APP_NAME $APP_VER", "Tarvenix 6.18.1"},
      {"$INSTALL_PATH/Uninstaller", "/opt/tarvenix/Uninstaller"},
      {"${INSTALL_PATH}Uninstaller", "/opt/tarvenixUninstaller"},
      {"Welcome to Tarvenix ${APP_VER}", "Welcome to Tarvenix 6.18.1"},
      {"version $APP_VER.", "version 6.18.1."},
      {"$APP_VER-beta", "6.18.1-beta"},
      {"$parsedVersion.majorVersion", "6"},
      {"$parsedVersion.minorVersion", "$parsedVersion.minorVersion"},
      {"$ABC", "alphabetC"},
      {"$AB", "alphabet"},
      {"x$A.y", "xalpha.y"},
      {"$UNKNOWN and ${UNKNOWN}", "$UNKNOWN and ${UNKNOWN}"},
      {"$EMPTY|${EMPTY}", "|"},
      {"${ENV[HOME]}/x", "/home/u/x"},
      {"cost: 5$", "cost: 5$"},
      {"$", "$"},
      {"$$A", "$alpha"},
      {"$ A", "$ A"},
      {"${", "${"},
      {"${}", "${}"},
      {"${APP_NAME", "${APP_NAME"},
      {"${A $A}", "${A alpha}"},
      {"${A${A}}", "${Aalpha}"},
      {"$/x", "$/x"},
      {"$REF", "$APP_NAME ${APP_VER}"},
      {"${REF}", "$APP_NAME ${APP_VER}"},
      {"", ""},
  };
  const VariableLookup lookup = MapVariableLookup(kVariables);
  for (const auto& c : cases) {
    EXPECT_EQ(SubstituteVariables(c.text, lookup), c.expected) << c.text;
  }
}

TEST(VariableSubstitutionTest, BareNamesLongerThanTheLimitAreNotTried) {
  // At 257 characters the name is one over the limit. The bare form therefore tries lengths 256
  // down to 2, where "vv" matches, and the other 255 characters stay as text.
  const std::string long_name(kMaxBareVariableName + 1, 'v');
  const std::map<std::string, std::string, std::less<>> variables = {{long_name, "long"},
                                                                     {"vv", "short"}};
  const VariableLookup lookup = MapVariableLookup(variables);
  EXPECT_EQ(SubstituteVariables("$" + long_name, lookup),
            "short" + std::string(long_name.size() - 2, 'v'));
  // The braced form has no length limit, so the same name is found whole.
  EXPECT_EQ(SubstituteVariables("${" + long_name + "}", lookup), "long");
}

TEST(VariableSubstitutionTest, XmlFormEscapesValuesOnly) {
  const std::map<std::string, std::string, std::less<>> variables = {
      {"INSTALL_PATH", R"(/opt/a&b <"x"> 'y')"}};
  // The "&amp;" already in the text must come out unchanged; escaping it again would give
  // "&amp;amp;".
  EXPECT_EQ(SubstituteVariablesForXml(R"(<s target="$INSTALL_PATH/t" n="&amp;"/>)",
                                      MapVariableLookup(variables)),
            R"(<s target="/opt/a&amp;b &lt;&quot;x&quot;&gt; &apos;y&apos;/t" n="&amp;"/>)");
}

}  // namespace
}  // namespace tarvenix
