/*
 * Runs one table of patterns through the formatter twice: first directly, then alongside Java's
 * MessageFormat, whose results are compared line by line. An expected text therefore has to hold
 * for both formatters, except in the cases marked as outside the subset, which the Java comparison
 * leaves out. A separate test covers arguments that themselves look like patterns.
 */
#include "archive/message_pattern.h"

#include <sstream>

#include <gtest/gtest.h>

#include "common/test_support.h"

namespace tarvenix {
namespace {

// Every case is formatted with the arguments "X" and "Y".
struct PatternCase {
  const char* pattern;
  const char* expected;  // null: the pattern is rejected
  // Rejected by us although Java's formatter accepts it: forms outside the
  // subset that the tables use.
  bool outside_subset = false;
};

// A pattern here must not contain a line break: the Java comparison writes one pattern per line
// and reads one result per line, so a break would shift the results after it.
const PatternCase kCases[] = {
    {"plain text", "plain text"},
    {"{0}", "X"},
    {"{1} and {0}", "Y and X"},
    {"{0}{0}{1}", "XXY"},
    {"{00}", "X"},
    {"{5}", "{5}"},
    {"{007}", "{7}"},
    {"{9999}", "{9999}"},
    {"it''s {0}", "it's X"},
    {"''", "'"},
    {"'{0}'", "{0}"},
    {"'{0}", "{0}"},
    {"'{'0}", "{0}"},
    {"''{0}''", "'X'"},
    {"'{0}''{0}'", "{0}'{0}"},
    {"'{0}'' {0}", "{0}' {0}"},
    {"a '' b ' c '' d ' e", "a ' b  c ' d  e"},
    {"{0}'{1}'{1}", "X{1}Y"},
    {"a'b", "ab"},
    {"x'", "x"},
    {"'", ""},
    {"}", "}"},
    {"a}b{0}}", "a}bX}"},
    {"", ""},
    {"{0", nullptr},
    {"{0}{", nullptr},
    {"}{0}{", nullptr},
    {"{}", nullptr},
    {"{a}", nullptr},
    {"{ 0}", nullptr},
    {"{0 }", nullptr},
    {"{-1}", nullptr},
    {"{{0}}", nullptr},
    {"{'0'}", nullptr},
    {"{10000}", nullptr},
    {"{99999999999}", nullptr},
    {"{0,number}", nullptr},
    {"{0,choice}", nullptr},
    {"{+1}", nullptr, true},
    {"{0,}", nullptr, true},
    {"{0,  }", nullptr, true},
};

TEST(MessagePatternTest, FormatsAndRejects) {
  const std::vector<std::string> args = {"X", "Y"};
  for (const PatternCase& c : kCases) {
    SCOPED_TRACE(c.pattern);
    std::string out, err;
    const bool ok = FormatMessagePattern(c.pattern, args, &out, &err);
    if (c.expected) {
      EXPECT_TRUE(ok) << err;
      EXPECT_EQ(out, c.expected);
    } else {
      EXPECT_FALSE(ok) << out;
      // The message quotes the whole pattern, so a rejected text can be found from the error
      // alone.
      EXPECT_NE(err.find(c.pattern), std::string::npos) << err;
    }
  }
}

TEST(MessagePatternTest, ArgumentsAreInsertedLiterally) {
  std::string out, err;
  ASSERT_TRUE(FormatMessagePattern("<{0}>", {"{1} it's '{0}'"}, &out, &err)) << err;
  EXPECT_EQ(out, "<{1} it's '{0}'>");
  // With an empty list even index 0 has no argument, so the placeholder is written back.
  ASSERT_TRUE(FormatMessagePattern("{0}", {}, &out, &err)) << err;
  EXPECT_EQ(out, "{0}");
}

// The quoting must be exactly that of the Java formatter the tables were
// written for; the JDK that builds the project serves as the oracle.
TEST(MessagePatternTest, AgreesWithJavaMessageFormat) {
  test::TempDir dir;
  std::ostringstream patterns;
  for (const PatternCase& c : kCases) {
    if (!c.outside_subset) patterns << c.pattern << "\n";
  }
  test::WriteFile(dir.Path("patterns.txt"), patterns.str());
  test::WriteFile(dir.Path("Format.java"), R"(
import java.nio.charset.StandardCharsets;
import java.nio.file.*;
import java.text.MessageFormat;
public class Format {
  public static void main(String[] args) throws Exception {
    for (String p : Files.readAllLines(Paths.get(args[0]), StandardCharsets.UTF_8)) {
      try {
        System.out.println("OK[" + MessageFormat.format(p, "X", "Y") + "]");
      } catch (IllegalArgumentException e) {
        System.out.println("ERR");
      }
    }
  }
}
)");
  // The launcher gets the source file itself and compiles it in memory, so no separate javac step
  // is needed.
  const test::ProcessResult java = test::RunProcess(
      {test::JdkPath("bin/java"), dir.Path("Format.java"), dir.Path("patterns.txt")});
  ASSERT_EQ(java.exit_code, 0) << java.err;

  std::istringstream lines(java.out);
  for (const PatternCase& c : kCases) {
    // Has to skip the same cases as the loop that wrote the patterns, or results would be matched
    // with the wrong ones.
    if (c.outside_subset) continue;
    SCOPED_TRACE(c.pattern);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    // The OK[...] wrapper keeps an empty result, OK[], apart from a rejection, ERR.
    EXPECT_EQ(line, c.expected ? "OK[" + std::string(c.expected) + "]" : "ERR");
  }
}

}  // namespace
}  // namespace tarvenix
