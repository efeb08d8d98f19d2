/*
 * Checks the version rule through a table of texts, then the checker built on it through injected
 * properties and a temporary trace file. The table separates refused from unreadable versions, a
 * difference that CheckJavaVersion reduces to false and only the trace still shows.
 */
#include "runtime/java_checker.h"

#include <cstdio>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvenix {
namespace {

// The stream has just been written, so it is flushed and rewound before being read from the start;
// it is left at its end.
std::string Trace(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  return s;
}

TEST(JavaCheckerTest, VersionTable) {
  struct Case {
    const char* version;
    std::optional<bool> accepted;  // nullopt: unreadable
  };
  // In "17.0.3-ea" the "ea" is a fourth part and is not read, whereas in "17.0.2+8" the plus is no
  // separator, so the third part is "2+8". "99999999999" is all digits but exceeds a 32-bit
  // integer.
  const Case cases[] = {
      {"17.0.2", false},
      {"17.0.3", true},
      {"17.0.6", true},
      {"17.0.15", true},
      {"17.0.3-ea", true},
      {"17.0.2+8", std::nullopt},  // "2+8" is not a number
      {"17.1", true},
      {"17.0", true},
      {"17.1.0", true},
      {"17.0.", true},
      {"17", std::nullopt},
      {"17.x", std::nullopt},
      {"17.0.x", std::nullopt},
      {"18", true},
      {"21", true},
      {"21.0.1", true},
      {"11.0.20", false},
      {"1.8.0_292", false},
      {"16.9.9", false},
      {"", std::nullopt},
      {".17", std::nullopt},
      {"abc", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(JavaVersionAccepted(c.version, &err), c.accepted) << c.version;
    // An unreadable version must also leave a reason, since the trace line is built from it.
    if (!c.accepted) EXPECT_FALSE(err.empty()) << c.version;
  }
}

TEST(JavaCheckerTest, UnreadableVersionsAreTracedAndRefused) {
  // Three ways to be unreadable: a missing minor part, a property that is not set, and text that
  // is no number.
  for (std::optional<std::string> version :
       {std::optional<std::string>("17"), std::optional<std::string>(),
        std::optional<std::string>("x")}) {
    std::FILE* trace = std::tmpfile();
    SystemProperties props;
    if (version) props.Set("java.version", *version);
    EXPECT_FALSE(JavaChecker(props, trace).CheckJavaVersion()) << version.value_or("(unset)");
    EXPECT_THAT(Trace(trace), ::testing::StartsWith("Cannot read the Java version"));
    std::fclose(trace);
  }
  // The counterpart: an accepted version must write nothing to the trace.
  std::FILE* trace = std::tmpfile();
  EXPECT_TRUE(
      JavaChecker(SystemProperties({{"java.version", "17.0.8"}}), trace).CheckJavaVersion());
  EXPECT_EQ(Trace(trace), "");
  std::fclose(trace);
}

TEST(JavaCheckerTest, DataModel) {
  struct Case {
    std::optional<std::string> model;
    bool is32;
  };
  // The row " 32" shows that the text is compared exactly, without trimming.
  const Case cases[] = {
      {"32", true}, {"64", false}, {std::nullopt, false}, {" 32", false}, {"unknown", false}};
  for (const Case& c : cases) {
    SystemProperties props;
    if (c.model) props.Set("sun.arch.data.model", *c.model);
    EXPECT_EQ(JavaChecker(props).IsJava32Architecture(), c.is32) << c.model.value_or("(unset)");
  }
}

}  // namespace
}  // namespace tarvenix
