/*
 * Checks the install log's text form from three sides: single lines escaped and unescaped, a whole
 * log encoded and decoded, and malformed text refused. The expected strings are spelled out byte
 * for byte, so a matching mistake in encoder and decoder cannot cancel out.
 */
#include "framework/files/install_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvenix {
namespace {

TEST(InstallLogTest, EscapedLines) {
  struct Case {
    const char* label;
    std::string path;
    std::string line;
  };
  // The "backslash" path holds a real backslash and the letter n; doubling the backslash keeps it
  // from decoding to a line feed.
  const Case cases[] = {
      {"plain", "/opt/Tarvenix/db/mcu.xml", "/opt/Tarvenix/db/mcu.xml"},
      {"blanks and UTF-8", "/opt/Mein Programm/ü.txt", "/opt/Mein Programm/ü.txt"},
      {"line feed", "/opt/a\nb", "/opt/a\\nb"},
      {"carriage return", "/opt/a\rb", "/opt/a\\rb"},
      {"backslash", "/opt/a\\nb", "/opt/a\\\\nb"},
      {"backslash at the end", "/opt/a\\", "/opt/a\\\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(EscapeInstallLogLine(c.path), c.line);
    std::string back, err;
    ASSERT_TRUE(UnescapeInstallLogLine(c.line, &back, &err)) << err;
    EXPECT_EQ(back, c.path);
  }
}

TEST(InstallLogTest, RoundTripKeepsOneEntryPerLine) {
  // The empty last path becomes a bare line end, hence the two line feeds closing the text, and
  // decoding must return it as an entry.
  InstallLog log{"/opt/odd\ndir", {"/opt/odd\ndir/a", "/opt/odd\ndir/b\\c", ""}};
  const std::string text = EncodeInstallLog(log);
  EXPECT_EQ(text, "/opt/odd\\ndir\n/opt/odd\\ndir/a\n/opt/odd\\ndir/b\\\\c\n\n");
  InstallLog back;
  std::string err;
  ASSERT_TRUE(DecodeInstallLog(text, &back, &err)) << err;
  EXPECT_EQ(back, log);
}

TEST(InstallLogTest, MalformedLogs) {
  struct Case {
    const char* label;
    std::string text;
    std::string error;
  };
  // Columns count from 1: in "/opt/\t" the backslash is the sixth character.
  const Case cases[] = {
      {"empty", "", "install.log: empty, the installation directory is missing"},
      {"unended", "/opt\n/opt/a", "install.log: the last line is not ended (truncated?)"},
      {"bad escape", "/opt\n/opt/\\t\n", "install.log: line 2: bad escape at column 6"},
      {"lone backslash", "/opt\\\n", "install.log: line 1: bad escape at column 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    InstallLog log;
    std::string err;
    EXPECT_FALSE(DecodeInstallLog(c.text, &log, &err));
    EXPECT_EQ(err, c.error);
  }
}

}  // namespace
}  // namespace tarvenix
