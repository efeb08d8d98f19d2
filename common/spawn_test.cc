#include "common/spawn.h"

#include <unistd.h>

#include <cerrno>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/file_util.h"
#include "common/test_support.h"

namespace tarvenix {
namespace {

std::string ReadToEnd(int fd) {
  std::string text;
  char buf[4096];
  ssize_t got;
  while ((got = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(got));
  return text;
}

// A program given an environment of its own is looked up in that
// environment's PATH, never in the caller's, passing over directories that
// lack it or hold a copy that cannot be run.
TEST(SpawnTest, NameIsSearchedInTheProgramsOwnPath) {
  test::TempDir dir;
  const std::string a = dir.Path("a"), b = dir.Path("b"), empty = dir.Path("empty");
  test::WriteFile(a + "/tool", "#!/bin/sh\necho from a\n", 0644);
  test::WriteFile(b + "/tool", "#!/bin/sh\necho from b\n", 0755);
  test::WriteFile(a + "/locked", "#!/bin/sh\necho never\n", 0644);
  test::WriteFile(empty + "/.keep", "");
  struct Case {
    const char* label;
    std::string program;
    std::vector<std::string> env;
    std::string out;  // empty: not started
    int start_errno;
  } cases[] = {
      {"found past a denied copy", "tool", {"PATH=" + empty + ":" + a + ":" + b}, "from b\n", 0},
      {"only a denied copy", "locked", {"PATH=" + a}, "", EACCES},
      {"nowhere", "tool", {"PATH=" + empty}, "", ENOENT},
      {"the caller's PATH is not searched", "sh", {"PATH=" + empty}, "", ENOENT},
      {"no PATH: the system directories", "sh", {}, "from sh\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SpawnRequest request;
    request.argv = {c.program};
    if (c.program == "sh") request.argv = {"sh", "-c", "echo from sh"};
    request.env = c.env;
    request.stdout_setup = StreamSetup::kPipe;
    SpawnedProcess child = Spawn(request);
    EXPECT_EQ(child.start_errno, c.start_errno) << child.error;
    if (c.out.empty()) {
      EXPECT_FALSE(child.started());
      EXPECT_THAT(child.error, ::testing::StartsWith("cannot start " + c.program + ": "));
      continue;
    }
    ASSERT_TRUE(child.started()) << child.error;
    EXPECT_EQ(ReadToEnd(child.stdout_read.get()), c.out);
    EXPECT_EQ(WaitForExit(child.pid), 0);
  }
}

// Standard input from /dev/null reads as empty at once; from a pipe it reads
// what the caller writes, ending when the caller closes its end.
TEST(SpawnTest, StandardInputFromNullOrPipe) {
  for (StreamSetup setup : {StreamSetup::kNull, StreamSetup::kPipe}) {
    SpawnRequest request;
    request.argv = {"/bin/sh", "-c", "cat; echo end"};
    request.stdin_setup = setup;
    request.stdout_setup = StreamSetup::kPipe;
    SpawnedProcess child = Spawn(request);
    ASSERT_TRUE(child.started()) << child.error;
    if (setup == StreamSetup::kPipe) {
      ASSERT_TRUE(child.stdin_write.valid());
      ASSERT_TRUE(WriteAll(child.stdin_write.get(), "typed\n", 6));
      child.stdin_write.Reset();
    }
    EXPECT_EQ(ReadToEnd(child.stdout_read.get()),
              setup == StreamSetup::kPipe ? "typed\nend\n" : "end\n");
    EXPECT_EQ(WaitForExit(child.pid), 0);
  }
}

}  // namespace
}  // namespace tarvenix
