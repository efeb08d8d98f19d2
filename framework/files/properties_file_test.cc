/*
 * Checks the properties reader and writer against the JDK's own and against results written out by
 * hand. Java runs a helper program, and JavaLoad turns what it prints into one map per file, with
 * keys and values crossing the process border in hex. NastyEntries feeds two round trips, one in
 * each direction: our writer to the Java reader, and the Java writer to our reader.
 */
#include "framework/files/properties_file.h"

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "framework/files/java_tools_test_support.h"

namespace tarvenix {
namespace {

using test::Hex;
using test::ProcessResult;
using test::Unhex;
using Map = std::map<std::string, std::string>;

// Runs PropertiesTool with `args`; the first argument picks the action, "load" or "store". The
// class directory comes from CompiledJavaTools, so the first call in a build may also run javac.
ProcessResult Java(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {
      test::JdkPath("bin/java"), "-cp",
      test::CompiledJavaTools("framework/files/properties_file_testdata"), "PropertiesTool"};
  argv.insert(argv.end(), args.begin(), args.end());
  test::ProcessOptions options;
  // A JVM that finds this variable set takes extra options from it and prints a notice, so a
  // developer's environment could change the outcome.
  options.env["JAVA_TOOL_OPTIONS"] = std::nullopt;
  return test::RunProcess(argv, options);
}

// What Properties.load(InputStream) makes of each file.
std::vector<Map> JavaLoad(const std::vector<std::string>& files) {
  std::vector<std::string> args = {"load"};
  args.insert(args.end(), files.begin(), files.end());
  ProcessResult r = Java(args);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  std::vector<Map> maps;
  size_t start = 0;
  while (start < r.out.size()) {
    size_t end = r.out.find('\n', start);
    std::string line = r.out.substr(start, end - start);
    // The last line may lack its line end; find then gives npos, substr takes the rest, and start
    // moves to the end to stop the loop.
    start = end == std::string::npos ? r.out.size() : end + 1;
    // The order of these tests matters: a "== " line also contains '=' and would otherwise be read
    // as an entry. An entry with an empty key starts with a single '=' followed by hex or nothing,
    // so it is not mistaken for a header.
    if (line.starts_with("== ")) {
      maps.emplace_back();
    } else if (line.starts_with("error ")) {
      // Kept under a key of its own, so that a file the runtime refuses shows up as a difference
      // between the maps.
      maps.back()["(error)"] = line.substr(6);
    } else if (size_t eq = line.find('='); eq != std::string::npos && !maps.empty()) {
      maps.back()[Unhex(line.substr(0, eq))] = Unhex(line.substr(eq + 1));
    }
  }
  EXPECT_EQ(maps.size(), files.size()) << r.out << r.err;
  return maps;
}

// The reader against the JDK's on the corners of the format. The texts are
// ASCII or ISO-8859-1 (not UTF-8), where both read the same characters.
TEST(PropertiesFileTest, ReadsAsTheRuntimeReads) {
  const std::string texts[] = {
      "a=b\nc:d\ne f\ng\th\ni\fj\n",
      "  key  =  value with trailing blanks  \n",
      "a==b\nc = = d\ne f = g\nh :x\ni= :y\n",
      "sep\\=in\\:key\\ too=v\n\\#not\\!comment=1\n",
      "# comment\n! comment\n   # indented comment \\\nnot=continued\n",
      "k=one\\\n    two\\\n\tthree\n",
      "even=a\\\\\nodd=b\\\\\\\n c\n",
      "blank=a\\\n\nafter=blank\n",
      "hash=a\\\n#not a comment here\n",
      "crlf=a\\\r\n  b\r\ncr=c\rlast=d",
      "eof=tail\\",
      "u=\\u0041\\u00e9\\u20AC\\uD83D\\uDE00\\u0000x\n",
      "esc=\\t\\n\\r\\f\\q\\\\\\\"\\ lead\n",
      "=empty key\nonly_key\nempty_value=\n  \n\t\f\n",
      "dup=1\ndup=2\n",
      "latin1=caf\xE9 \xA3\xFF\n",
      "   \f\t lead=blanks of every kind\n",
      "key\\\n  continued=v\n",
      "lone=\\uD800|\\uDE00|\\uDE00\\uD83D|\\uD800\\uD83D\\uDE00|\\uD83D\n\\uDBFFkey=v\n",
  };
  test::TempDir dir;
  std::vector<std::string> files;
  for (size_t i = 0; i < std::size(texts); ++i) {
    files.push_back(dir.Path("case" + std::to_string(i) + ".properties"));
    test::WriteFile(files.back(), texts[i]);
  }
  // One JVM start serves all the files. The maps come back in the order of the arguments, so
  // expected[i] belongs to texts[i].
  std::vector<Map> expected = JavaLoad(files);
  // Must be fatal, since the loop below indexes expected by the position in texts.
  ASSERT_EQ(expected.size(), std::size(texts));
  for (size_t i = 0; i < std::size(texts); ++i) {
    SCOPED_TRACE(texts[i]);
    PropertiesFile file;
    std::string err;
    ASSERT_TRUE(PropertiesFile::Load(files[i], &file, &err)) << err;
    EXPECT_EQ(file.ToMap(), expected[i]);
  }
}

// The same corners with the expected entries written out, so that a fault
// shows without a runtime at hand.
TEST(PropertiesFileTest, ReadsKnownTexts) {
  struct Case {
    const char* label;
    std::string text;
    Map expected;
  };
  // Expected strings are UTF-8 bytes, also where the input is ISO-8859-1: \xE9 comes back as
  // \xC3\xA9. In the continuation case the blank before the first backslash stays while those
  // leading the next line go, hence "one twothree".
  const Case cases[] = {
      {"separators",
       "a=1\nb:2\nc 3\nd = 4\ne\t:\t5\n",
       {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}}},
      {"only the first separator splits", "k=a=b:c\n", {{"k", "a=b:c"}}},
      {"comments and blank lines", "# c\n! c\n   \n  # indented\nk=v\n", {{"k", "v"}}},
      {"key without value", "alone\nempty=\n", {{"alone", ""}, {"empty", ""}}},
      {"line ends", "a=1\r\nb=2\rc=3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
      {"continuation skips leading blanks",
       "k=one \\\n    two\\\n three\n",
       {{"k", "one twothree"}}},
      {"a comment sign on a continuation line is text", "k=a\\\n#b\n", {{"k", "a#b"}}},
      {"even backslashes do not continue", "k=a\\\\\nl=b\n", {{"k", "a\\"}, {"l", "b"}}},
      {"escapes", "k\\ ey\\=x=t\\tn\\nu\\u00e9\\q\n", {{"k ey=x", "t\tn\nu\xc3\xa9q"}}},
      {"later key wins", "version=1\nversion=2\n", {{"version", "2"}}},
      {"value keeps inner and trailing blanks", "k = a b  \n", {{"k", "a b  "}}},
      {"surrogate pair", "k=\\uD83D\\uDE00\n", {{"k", "\xF0\x9F\x98\x80"}}},
      {"lone high surrogate", "k=\\uD800\n", {{"k", "?"}}},
      {"high surrogate before a plain character", "k=\\uD83Dx\n", {{"k", "?x"}}},
      {"lone low surrogate", "k=\\uDE00\n", {{"k", "?"}}},
      {"surrogates in the wrong order", "k=\\uDE00\\uD83D\n", {{"k", "??"}}},
      {"high surrogate before a pair", "k=\\uD800\\uD83D\\uDE00\n", {{"k", "?\xF0\x9F\x98\x80"}}},
      {"lone surrogate in a key", "\\uDBFF=v\n", {{"?", "v"}}},
      {"ISO-8859-1 bytes", "k=caf\xE9 \xA3\n", {{"k", "caf\xC3\xA9 \xC2\xA3"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PropertiesFile file;
    std::string err;
    ASSERT_TRUE(PropertiesFile::Parse(c.text, "f", &file, &err)) << err;
    EXPECT_EQ(file.ToMap(), c.expected);
  }
}

TEST(PropertiesFileTest, ReportsMalformedEscapesWithTheirLine) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {"a=1\nb=\\u00G1\n", "f.properties:2: malformed \\uxxxx escape"},
      {"a=1\\\n 2\n\nb=x\\u12", "f.properties:4: malformed \\uxxxx escape"},
      {"k\\u12=1\n", "f.properties:1: malformed \\uxxxx escape"},
      {"k=\\u12", "f.properties:1: malformed \\uxxxx escape"},
      {"k=\\u12g4\n", "f.properties:1: malformed \\uxxxx escape"},
      {"k\\uZZZZ=v", "f.properties:1: malformed \\uxxxx escape"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PropertiesFile file;
    std::string err;
    EXPECT_FALSE(PropertiesFile::Parse(c.text, "f.properties", &file, &err));
    EXPECT_EQ(err, c.error);
  }
}

// There is no comparison with the runtime here, because its stream reader would take these bytes
// for ISO-8859-1.
TEST(PropertiesFileTest, ReadsUtf8AsUtf8) {
  PropertiesFile file;
  std::string err;
  ASSERT_TRUE(PropertiesFile::Parse("INSTALL_PATH=/home/u/caf\xC3\xA9 \xF0\x9F\x98\x80\n", "f",
                                    &file, &err));
  EXPECT_EQ(file.Get("INSTALL_PATH"), "/home/u/caf\xC3\xA9 \xF0\x9F\x98\x80");
}

// Texts that break a writer which forgets an escape: separators, comment signs and blanks at
// either end, a trailing backslash, control characters, and a character that needs a surrogate
// pair. The blank after \x01 ends that C++ escape; without it the "de" of "del" would count as
// more hex digits.
const Map& NastyEntries() {
  static const Map entries = {
      {"INSTALL_PATH", "/opt/my apps/Tarvenix 6.18 (copy)"},
      {"empty", ""},
      {"", "empty key"},
      {" key with = and : and # and ! ", "  leading blanks, # ! = : inside "},
      {"#looks like a comment", "!too"},
      {"back\\slash", "C:\\Program Files\\Tarvenix\\"},
      {"controls", "tab\tline\ncr\rff\f\x01 del\x7F"},
      {"unicode caf\xC3\xA9", "\xE2\x82\xAC \xF0\x9F\x98\x80 \xC3\xBF"},
      {"continuation-looking", "ends with a backslash \\"},
  };
  return entries;
}

TEST(PropertiesFileTest, RuntimeReadsWhatWeWrite) {
  test::TempDir dir;
  PropertiesFile file;
  for (const auto& [key, value] : NastyEntries()) file.Set(key, value);
  std::string path = dir.Path("options.properties");
  std::string err;
  ASSERT_TRUE(file.Save(path, &err, "Options for caf\xC3\xA9\nsecond line\n#third")) << err;

  std::string text = test::ReadFile(path);
  // The accented letter becomes an escape with upper-case digits, the line break inside the
  // comment starts a new "#" line, and "#third" gets no second sign.
  EXPECT_TRUE(text.starts_with("#Options for caf\\u00E9\n#second line\n#third\n")) << text;
  for (unsigned char c : text) {
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "not printable ASCII: " << int(c);
  }
  // Equality also shows that the runtime took none of the comment lines for an entry.
  EXPECT_EQ(JavaLoad({path}), std::vector<Map>{NastyEntries()});

  // Our own reader agrees, and the file is replaced keeping its mode.
  ::chmod(path.c_str(), 0600);
  ASSERT_TRUE(file.Save(path, &err)) << err;
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode holds as well.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  PropertiesFile back;
  ASSERT_TRUE(PropertiesFile::Load(path, &back, &err)) << err;
  // Compares entries and not maps, so the order has to survive the round trip too.
  EXPECT_EQ(back.entries(), file.entries());
}

// The arguments after the path alternate between key and value. Hex keeps them independent of how
// the JVM decodes its command line, and lets control characters through.
TEST(PropertiesFileTest, WeReadWhatTheRuntimeStores) {
  test::TempDir dir;
  std::string path = dir.Path("stored.properties");
  std::vector<std::string> args = {"store", path};
  for (const auto& [key, value] : NastyEntries()) {
    args.push_back(Hex(key));
    args.push_back(Hex(value));
  }
  ProcessResult r = Java(args);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  PropertiesFile file;
  std::string err;
  ASSERT_TRUE(PropertiesFile::Load(path, &file, &err)) << err;
  // Compared as maps, because the runtime stores entries in an order of its own.
  EXPECT_EQ(file.ToMap(), NastyEntries());
}

}  // namespace
}  // namespace tarvenix
