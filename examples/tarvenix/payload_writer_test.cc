/*
 * Writes small payloads to a temporary directory and reads them back from disk. Walk() turns a
 * tree into a map from relative path to type, mode, time and content, so a tree can be held
 * against its plan or against a second tree. The tests cover agreement with the plan, equal
 * results for any number of threads, archives that an outside tool accepts, and the errors for a
 * bad output directory or a changed input.
 */
#include "examples/tarvenix/payload_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "common/test_support.h"
#include "examples/tarvenix/payload_inputs_test_support.h"

namespace tarvenix {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteTestInputs;

struct Entry {
  bool directory = false;
  mode_t mode = 0;
  time_t mtime = 0;
  std::string content;
  // Equality covers mode and modification time as well as content, so two runs that differ only in
  // these count as different.
  bool operator==(const Entry&) const = default;
};

// Everything under `root` by relative path, the root itself as "".
std::map<std::string, Entry> Walk(const std::string& root) {
  std::map<std::string, Entry> tree;
  auto add = [&](const fs::path& p, const std::string& rel) {
    struct stat st;
    // lstat() describes a symbolic link itself, so a link in place of a file would not pass as its
    // target.
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    Entry e;
    e.directory = S_ISDIR(st.st_mode);
    e.mode = st.st_mode & 07777;
    e.mtime = st.st_mtim.tv_sec;
    if (S_ISREG(st.st_mode)) e.content = test::ReadFile(p);
    tree[rel] = e;
  };
  // The recursive iterator below does not yield its starting directory, so the root is added by
  // hand.
  add(root, "");
  for (const auto& it : fs::recursive_directory_iterator(root)) {
    add(it.path(), fs::relative(it.path(), root).string());
  }
  return tree;
}

// Leaves the scale at the default of PayloadOptions and varies only the seed.
PayloadPlan SmallPlan(const PayloadInputs& inputs, uint64_t seed = 1) {
  PayloadOptions options;
  options.seed = seed;
  options.inputs = inputs;
  PayloadPlan plan;
  std::string err;
  EXPECT_TRUE(MakePayloadPlan(options, &plan, &err)) << err;
  return plan;
}

TEST(PayloadWriterTest, TreeIsWhatThePlanSays) {
  TempDir dir;
  PayloadPlan plan = SmallPlan(WriteTestInputs(dir));
  std::string err;
  ASSERT_TRUE(WritePayload(plan, dir.Path("out"), 2, &err)) << err;
  std::map<std::string, Entry> tree = Walk(dir.Path("out"));

  std::map<std::string, Entry> files;
  for (const auto& [path, e] : tree) {
    EXPECT_EQ(e.mtime, kPayloadMtime) << path;
    if (!e.directory) files[path] = e;
  }
  size_t planned = 0;
  for (const PackPlan& pack : plan.packs) {
    for (const std::string& d : pack.directories) {
      auto it = tree.find(pack.directory + "/" + d);
      ASSERT_NE(it, tree.end()) << d;
      EXPECT_TRUE(it->second.directory) << d;
    }
    for (const PlannedFile& f : pack.files) {
      ++planned;
      auto it = files.find(pack.directory + "/" + f.path);
      ASSERT_NE(it, files.end()) << pack.directory << "/" << f.path;
      EXPECT_EQ(it->second.content.size(), f.size) << f.path;
      EXPECT_EQ(it->second.mode, f.executable ? 0755u : 0644u) << f.path;
      // Copied files are the ones whose bytes can be compared with their input directly; the rest
      // are checked by size and mode here.
      if (f.kind == ContentKind::kCopy) {
        EXPECT_EQ(it->second.content, test::ReadFile(f.source)) << f.path;
      }
    }
  }
  // Every planned file was found above, so equal counts leave no room for an extra one.
  EXPECT_EQ(files.size(), planned) << "files in the tree that the plan doesn't list";

  // The product file is the launcher, then the application archive.
  const std::string& product = files.at("core/Tarvenix").content;
  // Relies on the plan's order, in which the product is the third file of the first pack.
  std::string launcher = test::ReadFile(plan.packs[0].files[2].source);
  std::string jar = test::ReadFile(plan.packs[0].files[2].jar);
  EXPECT_EQ(product, launcher + jar);
}

// Trees a and b share a seed but use 1 and 3 threads, and must match entry by entry. Tree c has
// seed 2.
TEST(PayloadWriterTest, SameInputsGiveTheSameTreeWhateverTheThreads) {
  TempDir dir;
  PayloadInputs inputs = WriteTestInputs(dir);
  std::string err;
  ASSERT_TRUE(WritePayload(SmallPlan(inputs), dir.Path("a"), 1, &err)) << err;
  ASSERT_TRUE(WritePayload(SmallPlan(inputs), dir.Path("b"), 3, &err)) << err;
  ASSERT_TRUE(WritePayload(SmallPlan(inputs, 2), dir.Path("c"), 2, &err)) << err;
  std::map<std::string, Entry> a = Walk(dir.Path("a")), b = Walk(dir.Path("b"));
  // With equal sizes, finding each path of a in b proves that both hold the same paths.
  EXPECT_EQ(a.size(), b.size());
  for (const auto& [path, e] : a) {
    auto it = b.find(path);
    ASSERT_NE(it, b.end()) << path;
    EXPECT_TRUE(e == it->second) << path << " differs between two runs";
  }
  // Another seed changes the generated content, not the copied inputs.
  std::map<std::string, Entry> c = Walk(dir.Path("c"));
  // The first "olddb" is the pack's directory, the second belongs to the path inside the pack.
  EXPECT_NE(a.at("olddb/olddb/DB.6.0.18.tar.bz2").content,
            c.at("olddb/olddb/DB.6.0.18.tar.bz2").content);
  EXPECT_NE(a.at("core/db/mcu/families.xml").content, c.at("core/db/mcu/families.xml").content);
  EXPECT_EQ(a.at("core/Uninstaller/uninstall.sh").content,
            c.at("core/Uninstaller/uninstall.sh").content);
}

TEST(PayloadWriterTest, EveryArchivePassesAnIndependentZipCheck) {
  TempDir dir;
  std::string err;
  ASSERT_TRUE(WritePayload(SmallPlan(WriteTestInputs(dir)), dir.Path("out"), 2, &err)) << err;
  size_t checked = 0;
  for (const auto& it : fs::recursive_directory_iterator(dir.Path("out"))) {
    if (it.path().extension() != ".jar") continue;
    // unzip -t reads each member and checks its CRC, which tests the archives with code that did
    // not write them.
    auto r = test::RunProcess({"unzip", "-tq", it.path().string()});
    EXPECT_EQ(r.exit_code, 0) << it.path() << "\n" << r.out << r.err;
    ++checked;
  }
  // Without a lower bound the test would pass even if the loop had met no archive.
  EXPECT_GE(checked, 10u);
}

TEST(PayloadWriterTest, RefusesAnOutputDirectoryThatIsNotEmpty) {
  TempDir dir;
  PayloadPlan plan = SmallPlan(WriteTestInputs(dir));
  test::WriteFile(dir.Path("out/keep.txt"), "mine");
  std::string err;
  EXPECT_FALSE(WritePayload(plan, dir.Path("out"), 1, &err));
  EXPECT_EQ(err, dir.Path("out") + ": directory is not empty");
  // The two entries are the root and keep.txt, so the refusal came before anything was written.
  EXPECT_EQ(Walk(dir.Path("out")).size(), 2u);
  test::WriteFile(dir.Path("file"), "x");
  EXPECT_FALSE(WritePayload(plan, dir.Path("file"), 1, &err));
  EXPECT_EQ(err, dir.Path("file") + ": not a directory");
}

TEST(PayloadWriterTest, InputThatChangedSincePlanningIsAnError) {
  TempDir dir;
  PayloadInputs inputs = WriteTestInputs(dir);
  PayloadPlan plan = SmallPlan(inputs);
  // The new script has 38 bytes, 12 in its first line and 26 in its second, while the plan still
  // holds the 414 measured before.
  test::WriteFile(inputs.uninstall_script, "#!/bin/bash\necho grown since the plan\n");
  std::string err;
  EXPECT_FALSE(WritePayload(plan, dir.Path("out"), 2, &err));
  EXPECT_NE(err.find("core/Uninstaller/uninstall.sh: wrote 38 bytes, planned 414"),
            std::string::npos)
      << err;
}

}  // namespace
}  // namespace tarvenix
