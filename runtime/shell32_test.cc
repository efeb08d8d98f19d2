/*
 * Runs Shell32 against a fake library and resources from a small archive written for the test. The
 * first test follows the whole path from copying to removal at shutdown; the second checks that a
 * missing resource and a refused load end the same way, with one warning and no notice sent.
 */
#include "runtime/shell32.h"

#include <dirent.h>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "archive/zip_test_support.h"
#include "common/test_support.h"

namespace tarvenix {
namespace {

// Records the file's bytes and mode inside Load, while the copy surely exists, so the test can
// compare them later.
class FakeLibrary : public NativeNotifyLibrary {
 public:
  bool load_ok = true;
  std::string loaded_bytes;
  mode_t loaded_mode = 0;
  int notices = 0;
  bool Load(const std::string& path, std::string* err) override {
    loaded_bytes = test::ReadFile(path);
    struct stat st;
    ::stat(path.c_str(), &st);
    loaded_mode = st.st_mode & 0777;
    if (!load_ok) *err = "not a Windows library";
    return load_ok;
  }
  bool Notify(std::string*) override {
    ++notices;
    return true;
  }
};

// Names beginning with "." are skipped, which leaves out "." and ".."; a directory that cannot be
// opened counts as 0.
size_t EntryCount(const std::string& dir) {
  size_t n = 0;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
  }
  return n;
}

TEST(Shell32Test, CopiesLoadsNotifiesAndCleansUp) {
  test::TempDir dir;
  // At 4096 bytes a block, 10000 bytes need at least three reads, so the copy loop has to append
  // blocks in order.
  std::string library_bytes = test::MixedData(10000, 5);  // more than one copy block
  test::WriteArchiveFile(dir.Path("i.jar"), "", {{"resources/notify32.dll", library_bytes}});
  std::string err;
  std::optional<ZipReader> zip = ZipReader::Open(dir.Path("i.jar"), &err);
  ASSERT_TRUE(zip) << err;
  Resources resources(*zip, {"eng", ""});
  ::mkdir(dir.Path("tmp").c_str(), 0700);
  FakeLibrary library;
  Logger logger;
  {
    // The inner block ends the housekeeper's life, which triggers the removal that the last check
    // looks for. It is declared before the shell and so is destroyed after it.
    Housekeeper housekeeper;
    Shell32 shell(resources, dir.Path("tmp"), library, housekeeper, logger);
    EXPECT_TRUE(shell.loaded());
    EXPECT_EQ(library.loaded_bytes, library_bytes);
    EXPECT_EQ(library.loaded_mode, 0700u);
    int result = -1;
    EXPECT_TRUE(shell.SHChangeNotify(&result, &err)) << err;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(library.notices, 1);
    EXPECT_EQ(EntryCount(dir.Path("tmp")), 1u);
  }
  EXPECT_EQ(EntryCount(dir.Path("tmp")), 0u) << "removed at shutdown";
}

TEST(Shell32Test, ALibraryThatCannotBeLoadedIsAWarningAndLaterCallsFail) {
  test::TempDir dir;
  struct Case {
    const char* label;
    bool has_resource;
    bool load_ok;
  };
  // Each case breaks one step only: the first has a library willing to load but no resource, the
  // second a resource that Load refuses.
  const Case cases[] = {{"no resource", false, true}, {"load fails", true, false}};
  for (const Case& c : cases) {
    std::vector<test::TestEntry> entries = {{"resources/other", "x"}};
    if (c.has_resource) entries.push_back({"resources/notify32.dll", "MZ"});
    test::WriteArchiveFile(dir.Path("i.jar"), "", entries);
    std::string err;
    std::optional<ZipReader> zip = ZipReader::Open(dir.Path("i.jar"), &err);
    ASSERT_TRUE(zip) << err;
    Resources resources(*zip, {"eng", ""});
    FakeLibrary library;
    library.load_ok = c.load_ok;
    Logger logger;
    std::vector<std::string> log;
    logger.AddSink(LogLevel::kFinest, [&](LogLevel, const std::string& l) { log.push_back(l); });
    Housekeeper housekeeper;
    Shell32 shell(resources, dir.path(), library, housekeeper, logger);
    EXPECT_FALSE(shell.loaded()) << c.label;
    // The sink takes even the finest level, so a single line means that nothing besides the
    // warning was logged.
    ASSERT_EQ(log.size(), 1u) << c.label;
    // Only the beginning is compared, because the reason after it differs between the cases.
    EXPECT_THAT(log[0], ::testing::StartsWith("WARNING: Can't load notify library")) << c.label;
    int result = -1;
    EXPECT_FALSE(shell.SHChangeNotify(&result, &err)) << c.label;
    EXPECT_EQ(library.notices, 0);
  }
}

}  // namespace
}  // namespace tarvenix
