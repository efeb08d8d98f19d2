/*
 * Checks the results RunProcess makes up itself when nothing could be started: each row of the
 * table pairs a program and a working directory with the exit code and error text expected for
 * them.
 */
#include <gtest/gtest.h>

#include "common/test_support.h"

namespace tarvenix::test {
namespace {

// Tests read a program that cannot be run the way a shell reports it.
TEST(RunProcessTest, ProgramsThatCannotRunEndAsAShellReportsThem) {
  TempDir dir;
  // WriteFile's default mode, 0644, has no execute bit, so running this file is denied with
  // EACCES, even to root.
  WriteFile(dir.Path("plain-file"), "");
  struct Case {
    const char* label;
    std::string program;
    std::string cwd;
    int exit_code;
    std::string err;
  } cases[] = {
      {"missing program", dir.Path("missing"), "", 127,
       "exec " + dir.Path("missing") + ": No such file or directory\n"},
      {"not executable", dir.Path("plain-file"), "", 127,
       "exec " + dir.Path("plain-file") + ": Permission denied\n"},
      {"missing working directory", "/bin/true", dir.Path("no-such-dir"), 126, ""},
      {"working directory is a file", "/bin/true", dir.Path("plain-file"), 126, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ProcessOptions options;
    options.cwd = c.cwd;
    ProcessResult r = RunProcess({c.program}, options);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
}  // namespace tarvenix::test
