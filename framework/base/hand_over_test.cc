/*
 * Tests ParseHandOver by varying one valid argument list. Complete supplies that list, Without
 * drops a pair from it and Plus appends to it, so each case differs from a good command line only
 * in what it tests. Parse turns the result into the argc and argv form that the parser takes.
 */
#include "framework/base/hand_over.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tarvenix {
namespace {

using Args = std::vector<std::string>;

// What the bootstrap passes, without the program name and without "--".
Args Complete() {
  // Options and values must alternate strictly, because Without walks the list in pairs. The
  // archive path holds spaces and parentheses to show that a value is taken whole.
  return {"--mode",      "install",
          "--archive",   "/opt/in st (1)/setup.jar",
          "--java-home", "/opt/jre",
          "--property",  "java.version=17.0.15",
          "--property",  "sun.arch.data.model=64",
          "--property",  "os.name=Linux",
          "--property",  "os.arch=amd64",
          "--property",  "user.home=/home/u",
          "--property",  "user.name=u",
          "--property",  "file.separator=/"};
}

// `args` without the option `flag` (or the property `flag`=...) and its value.
Args Without(Args args, const std::string& flag) {
  // Only the first match is removed. The "=" added to the flag makes a property match by its full
  // name: "os.arch" finds "os.arch=amd64", but "os" would find nothing.
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == flag || (args[i] == "--property" && args[i + 1].starts_with(flag + "="))) {
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      return args;
    }
  }
  // Marks the test as failed but lets it continue, so a mistyped flag cannot quietly yield the
  // unchanged list.
  ADD_FAILURE() << "no " << flag << " to remove";
  return args;
}

Args Plus(Args args, const Args& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

bool Parse(const Args& args, HandOver* out, std::string* err) {
  // Owns the characters that argv points into. It must not grow once the pointers are taken, and
  // it may die on return because HandOver holds its own strings.
  std::vector<std::string> storage = Plus({"tarvenix-engine"}, args);
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  // The closing null mirrors what main receives. It is not counted in argc, which comes from
  // storage.
  argv.push_back(nullptr);
  return ParseHandOver(static_cast<int>(storage.size()), argv.data(), out, err);
}

TEST(HandOverTest, TheBootstrapFormParses) {
  HandOver h;
  std::string err;
  ASSERT_TRUE(Parse(Plus(Complete(), {"--", "a", "b c"}), &h, &err)) << err;
  EXPECT_EQ(h.mode, HandOver::Mode::kInstall);
  EXPECT_EQ(h.archive, "/opt/in st (1)/setup.jar");
  EXPECT_EQ(h.java_home, "/opt/jre");
  // The expected pairs are in the map's sorted order, not in the order Complete passes them.
  EXPECT_THAT(h.properties,
              ::testing::ElementsAre(
                  ::testing::Pair("file.separator", "/"),
                  ::testing::Pair("java.version", "17.0.15"), ::testing::Pair("os.arch", "amd64"),
                  ::testing::Pair("os.name", "Linux"), ::testing::Pair("sun.arch.data.model", "64"),
                  ::testing::Pair("user.home", "/home/u"), ::testing::Pair("user.name", "u")));
  EXPECT_THAT(h.user_args, ::testing::ElementsAre("a", "b c"));
}

TEST(HandOverTest, GoodVariants) {
  struct Case {
    const char* label;
    Args args;
    HandOver::Mode mode;
    std::map<std::string, std::string> some_properties;  // checked among the parsed ones
    Args user_args;
  };
  // Since Without and Plus move a replaced option to the end, the "another order" case gives
  // --mode last. In the last case only the first "--" is consumed; the second one, and the empty
  // string, must arrive as user arguments.
  const Case cases[] = {
      {"uninstall mode",
       Plus(Without(Complete(), "--mode"), {"--mode", "uninstall"}),
       HandOver::Mode::kUninstall,
       {},
       {}},
      {"no -- means no user arguments", Complete(), HandOver::Mode::kInstall, {}, {}},
      {"-- with nothing after it", Plus(Complete(), {"--"}), HandOver::Mode::kInstall, {}, {}},
      {"optional properties, one empty",
       Plus(Complete(), {"--property", "INSTALL_PATH=/opt/x y", "--property", "MULTIINSTANCE="}),
       HandOver::Mode::kInstall,
       {{"INSTALL_PATH", "/opt/x y"}, {"MULTIINSTANCE", ""}},
       {}},
      {"only the first = splits",
       Plus(Without(Complete(), "user.home"), {"--property", "user.home=/h/a=b==c"}),
       HandOver::Mode::kInstall,
       {{"user.home", "/h/a=b==c"}},
       {}},
      {"options in another order",
       Plus(Without(Complete(), "--mode"), {"--mode", "install"}),
       HandOver::Mode::kInstall,
       {},
       {}},
      {"user arguments that look like options",
       Plus(Complete(), {"--", "--mode", "uninstall", "--", "-console", "--property", "x", ""}),
       HandOver::Mode::kInstall,
       {},
       {"--mode", "uninstall", "--", "-console", "--property", "x", ""}},
  };
  for (const Case& c : cases) {
    HandOver h;
    std::string err;
    ASSERT_TRUE(Parse(c.args, &h, &err)) << c.label << ": " << err;
    EXPECT_EQ(h.mode, c.mode) << c.label;
    EXPECT_EQ(h.archive, "/opt/in st (1)/setup.jar") << c.label;
    // some_properties may also name a required property, which is already among the seven, so only
    // the two optional names raise the expected size. The case with both expects 7 + 2 = 9, and
    // the user.home case expects 7.
    size_t optional =
        c.some_properties.count("INSTALL_PATH") + c.some_properties.count("MULTIINSTANCE");
    EXPECT_EQ(h.properties.size(), 7 + optional) << c.label;
    for (const auto& [name, value] : c.some_properties) {
      // The size check has to come before this loop: operator[] adds an empty entry for a missing
      // name, so an absent MULTIINSTANCE would match its expected empty value here.
      EXPECT_EQ(h.properties[name], value) << c.label << ": " << name;
    }
    EXPECT_EQ(h.user_args, c.user_args) << c.label;
  }
}

TEST(HandOverTest, MalformedCommandLinesAreRejectedWithTheirReason) {
  struct Case {
    Args args;
    const char* err;
  };
  // Messages are compared in full, so a change of wording in the parser needs the same change
  // here. Appended repeats fail because Complete already holds the option, even when the value is
  // identical, as with "--mode install". The os.arch given after "--" is a user argument and so
  // does not satisfy the required property.
  const Case cases[] = {
      {{}, "missing option --mode"},
      {Without(Complete(), "--mode"), "missing option --mode"},
      {Without(Complete(), "--archive"), "missing option --archive"},
      {Without(Complete(), "--java-home"), "missing option --java-home"},
      {Without(Complete(), "os.arch"), "missing --property os.arch=..."},
      {Plus(Without(Complete(), "os.arch"), {"--", "--property", "os.arch=x"}),
       "missing --property os.arch=..."},
      {Plus(Without(Complete(), "--mode"), {"--mode", "Install"}),
       "--mode must be install or uninstall, not 'Install'"},
      {Plus(Complete(), {"--mode"}), "option --mode needs a value"},
      {Plus(Complete(), {"--property"}), "option --property needs a value"},
      {Plus(Complete(), {"--verbose", "x"}), "unknown option '--verbose'"},
      {Plus(Without(Complete(), "--mode"), {"--mode=install"}), "unknown option '--mode=install'"},
      {Plus(Complete(), {"a", "--", "b"}), "unexpected argument 'a' (user arguments follow --)"},
      {Plus(Complete(), {"--property", "INSTALL_PATH"}),
       "--property needs NAME=VALUE, not 'INSTALL_PATH'"},
      {Plus(Complete(), {"--property", "=x"}), "--property needs NAME=VALUE, not '=x'"},
      {Plus(Complete(), {"--property", "user.dir=/"}), "unknown property 'user.dir'"},
      {Plus(Complete(), {"--property", "os.name=Windows"}), "property 'os.name' given twice"},
      {Plus(Complete(), {"--archive", "/b.jar"}), "option --archive given twice"},
      {Plus(Complete(), {"--mode", "install"}), "option --mode given twice"},
      {Plus(Without(Complete(), "--archive"), {"--archive", ""}),
       "option --archive needs a non-empty path"},
      {Plus(Without(Complete(), "--java-home"), {"--java-home", ""}),
       "option --java-home needs a non-empty path"},
  };
  for (const Case& c : cases) {
    HandOver h;
    std::string err;
    // The rows carry no label, so the whole argument list identifies a failing one.
    std::string label = ::testing::PrintToString(c.args);
    // Only the result and the message are checked, as the contents of h are unspecified after a
    // failure.
    EXPECT_FALSE(Parse(c.args, &h, &err)) << label;
    EXPECT_EQ(err, c.err) << label;
  }
}

}  // namespace
}  // namespace tarvenix
