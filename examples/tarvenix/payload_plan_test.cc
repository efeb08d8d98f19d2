#include "examples/tarvenix/payload_plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "common/test_support.h"
#include "examples/tarvenix/payload_inputs_test_support.h"

namespace tarvenix {
namespace {

using test::InputSizes;
using test::TempDir;
using test::WriteTestInputs;

// Fails the running test without stopping it when planning fails, and then still returns the plan
// as it stands.
PayloadPlan Plan(const PayloadInputs& inputs, Scale scale, uint64_t seed = 1) {
  PayloadOptions options;
  options.scale = scale;
  options.seed = seed;
  options.inputs = inputs;
  PayloadPlan plan;
  std::string err;
  EXPECT_TRUE(MakePayloadPlan(options, &plan, &err)) << err;
  return plan;
}

// Files and directories strictly below `prefix` (a directory of the pack).
size_t EntriesBelow(const PackPlan& pack, const std::string& prefix) {
  size_t n = 0;
  // Searching backwards from position 0 can match only at the start, so this is a starts-with
  // test, and its true or false adds 1 or 0. The added slash leaves out the folder itself and its
  // longer-named siblings: for "db/mcu" the path "db/mcu/families.xml" counts, "db/mcu" does not.
  for (const std::string& d : pack.directories) n += d.rfind(prefix + "/", 0) == 0;
  for (const PlannedFile& f : pack.files) n += f.path.rfind(prefix + "/", 0) == 0;
  return n;
}

// Gives nullptr for an unknown pack as well as for an unknown path. The result points at the
// pack's own entry, not at a copy, so the plan must outlive it.
const PlannedFile* FindFile(const PayloadPlan& plan, const std::string& pack,
                            const std::string& path) {
  const PackPlan* p = plan.Find(pack);
  if (p == nullptr) return nullptr;
  for (const PlannedFile& f : p->files) {
    if (f.path == path) return &f;
  }
  return nullptr;
}

// What holds at every scale: unique paths, directory entries listed parents first, and in
// the packs that own their tree every file's directory among the entries.
void ExpectConsistent(const PayloadPlan& plan) {
  for (const PackPlan& pack : plan.packs) {
    SCOPED_TRACE(pack.name);
    std::set<std::string> dirs, paths;
    for (const std::string& d : pack.directories) {
      // The set holds only the directories listed so far, so finding the parent in it proves the
      // order: "db/mcu" passes only after "db". A name without a slash sits at the top of the pack
      // and has no parent to look for.
      size_t slash = d.rfind('/');
      if (slash != std::string::npos) {
        EXPECT_TRUE(dirs.count(d.substr(0, slash))) << d << " listed before its parent";
      }
      EXPECT_TRUE(dirs.insert(d).second) << d << " listed twice";
    }
    for (const PlannedFile& f : pack.files) {
      EXPECT_TRUE(paths.insert(f.path).second) << f.path << " listed twice";
      // All directories of the pack are in the set by now, so a name used for both kinds is found
      // whichever way round it was planned.
      EXPECT_FALSE(dirs.count(f.path)) << f.path << " is a file and a directory";
      size_t slash = f.path.rfind('/');
      // A pack may list no directories at all and still have files in folders, as Help does with
      // "help/Tarvenix.png". Its files are exempt from the parent check, and so are files at the
      // top of a pack.
      if (!pack.directories.empty() && slash != std::string::npos) {
        EXPECT_TRUE(dirs.count(f.path.substr(0, slash))) << f.path;
      }
    }
  }
}

struct PackCounts {
  std::string name, directory;
  size_t files, dirs;
  uint64_t bytes;
};

// Runs the same table against default inputs, much larger ones and inputs of one byte. Filler has
// to absorb the difference, so only the jreBundle total may move.
TEST(PayloadPlanTest, FullScaleHasTheProductsCountsWhateverTheInputSizes) {
  struct Case {
    InputSizes sizes;
    uint64_t seed;
  } cases[] = {
      {{}, 1},
      {{2500000, 4000, 9000, 30000}, 1},
      {{1, 1, 1, 1}, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("launcher " + std::to_string(c.sizes.launcher) + ", seed " +
                 std::to_string(c.seed));
    TempDir dir;
    PayloadPlan plan = Plan(WriteTestInputs(dir, c.sizes), Scale::kFull, c.seed);
    const PackCounts expected[] = {
        {"Core", "core", 10425, 224, 801107997},
        {"Old DataBases", "olddb", 1, 0, 61139730},
        {"Help", "help", 4, 0, 82086165},
        {"Third Parties plugins", "thirdparty", 1, 0, 67024030},
        {"Additional utilities", "utilities", 23, 12, 18016003},
        {"Additional specific utilities", "specific-utilities", 81, 12, 181816449},
        {"jreBundle", "jrebundle", 1, 0, c.sizes.copy_jre},
    };
    // The loop below indexes plan.packs by the position in the table, so a wrong number of packs
    // has to end the test here.
    ASSERT_EQ(plan.packs.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
      const PackPlan& pack = plan.packs[i];
      SCOPED_TRACE(expected[i].name);
      EXPECT_EQ(pack.name, expected[i].name);
      EXPECT_EQ(pack.directory, expected[i].directory);
      EXPECT_EQ(pack.files.size(), expected[i].files);
      EXPECT_EQ(pack.directories.size(), expected[i].dirs);
      EXPECT_EQ(pack.TotalBytes(), expected[i].bytes);
    }
    ExpectConsistent(plan);
  }
}

TEST(PayloadPlanTest, FullScaleCoreLayout) {
  TempDir dir;
  PayloadInputs inputs = WriteTestInputs(dir);
  PayloadPlan plan = Plan(inputs, Scale::kFull);
  const PackPlan& core = plan.packs[0];

  // The counts take files and directories together, as EntriesBelow() does. The six folders add up
  // to 10578 of the 10649 entries in Core (10425 files and 224 directories); the other 71 lie
  // elsewhere in the pack.
  const std::pair<std::string, size_t> entries[] = {
      {"db/mcu", 6489},       {"db/templates", 2241}, {"db/plugins", 1456},
      {"db/contextual", 382}, {"db/packageViews", 7}, {"db/extra_templates", 3},
  };
  for (const auto& [folder, count] : entries) {
    EXPECT_EQ(EntriesBelow(core, folder), count) << folder;
  }

  // The first stored files, in this order, as the installer's pack stream expects them.
  ASSERT_GE(core.files.size(), 4u);
  EXPECT_EQ(core.files[0].path, "Uninstaller/uninstall.ico");
  EXPECT_EQ(core.files[0].size, 15086u);
  EXPECT_EQ(core.files[1].path, "setup_desktop_entry.sh");
  EXPECT_EQ(core.files[1].size, 1371u);
  EXPECT_EQ(core.files[2].path, "Tarvenix");
  EXPECT_EQ(core.files[2].size, 113078149u);
  // The product is built from two inputs, so its entry carries the launcher as source and the
  // application archive as jar.
  EXPECT_EQ(core.files[2].kind, ContentKind::kProduct);
  EXPECT_EQ(core.files[2].source, inputs.launcher);
  EXPECT_EQ(core.files[2].jar, inputs.app_jar);
  EXPECT_EQ(core.files[3].path, "Uninstaller/uninstall.sh");
  EXPECT_EQ(core.files[3].size, 414u);

  const PlannedFile* families = FindFile(plan, "Core", "db/mcu/families.xml");
  ASSERT_NE(families, nullptr);
  EXPECT_EQ(families->text, TextKind::kFamiliesXml);
  ASSERT_NE(FindFile(plan, "Core", "db/package.xml"), nullptr);
  ASSERT_NE(FindFile(plan, "Core", "plugins/filemanager.jar"), nullptr);
  EXPECT_EQ(FindFile(plan, "Core", "plugins/filemanager.jar")->source, inputs.filemanager_jar);
  const PlannedFile* manual = FindFile(plan, "Help", "help/Tarvenix_User_Manual.pdf");
  ASSERT_NE(manual, nullptr);
  EXPECT_EQ(manual->size, 81030421u);
}

// Compares whole sets, so a program that lost its flag and an ordinary file that gained one both
// fail. Both scales must give the same set.
TEST(PayloadPlanTest, ExactlyTheListedProgramsAreExecutable) {
  const std::set<std::string> expected = {
      "core/Tarvenix",
      "core/Uninstaller/uninstall.sh",
      "core/setup_desktop_entry.sh",
      "jrebundle/Uninstaller/copy_jre.sh",
      "specific-utilities/utilities/SealKit/bin/SealKitGui",
      "specific-utilities/utilities/SealKit/bin/SealKitCli",
      "specific-utilities/utilities/SealKit/bin/Utilities/Linux/imgtool",
      "utilities/utilities/PackComposer/bin/packcomposer",
  };
  for (Scale scale : {Scale::kSmall, Scale::kFull}) {
    TempDir dir;
    PayloadPlan plan = Plan(WriteTestInputs(dir), scale);
    std::set<std::string> executable;
    for (const PackPlan& pack : plan.packs) {
      for (const PlannedFile& f : pack.files) {
        // The pack's directory goes in front of the path inside the pack, which is why
        // "utilities/utilities/PackComposer" in the list repeats a name.
        if (f.executable) executable.insert(pack.directory + "/" + f.path);
      }
    }
    EXPECT_EQ(executable, expected);
  }
}

TEST(PayloadPlanTest, SmallScaleHasEveryKindOfFileAndStaysSmall) {
  TempDir dir;
  PayloadInputs inputs = WriteTestInputs(dir);
  PayloadPlan plan = Plan(inputs, Scale::kSmall);
  ExpectConsistent(plan);

  const std::pair<std::string, std::string> required[] = {
      {"Core", "Tarvenix"},
      {"Core", "plugins/filemanager.jar"},
      {"Core", "db/mcu/families.xml"},
      {"Core", "db/package.xml"},
      {"Core", "Uninstaller/uninstall.ico"},
      {"Core", "Uninstaller/uninstall.sh"},
      {"Core", "setup_desktop_entry.sh"},
      {"Old DataBases", "olddb/DB.6.0.18.tar.bz2"},
      {"Help", "help/software_license_agreement.pdf"},
      {"Help", "help/Tarvenix.png"},
      {"Help", "help/IOConfig.htm"},
      {"Help", "help/Tarvenix_User_Manual.pdf"},
      {"Third Parties plugins", "third_parties_plugins/devtools-bridge-1.4.2.jar"},
      {"Additional specific utilities", "utilities/SealKit/bin/SealKitGui"},
      {"Additional specific utilities", "utilities/SealKit/bin/SealKitCli"},
      {"Additional specific utilities", "utilities/SealKit/bin/Utilities/Linux/imgtool"},
      {"jreBundle", "Uninstaller/copy_jre.sh"},
  };
  for (const auto& [pack, path] : required) {
    EXPECT_NE(FindFile(plan, pack, path), nullptr) << pack << ": " << path;
  }
  const PackPlan& core = plan.packs[0];
  for (const char* folder : {"plugins/ip", "db/mcu", "db/templates", "db/plugins", "db/contextual",
                             "db/packageViews", "db/extra_templates"}) {
    EXPECT_GT(EntriesBelow(core, folder), 0u) << folder;
  }
  EXPECT_EQ(EntriesBelow(core, "db/extra_templates"), 3u);
  // Packs 4 and 5 are the two utilities packs. They keep the 23 and 81 files they have at full
  // scale, so the small scale shrinks their bytes and not their lists.
  EXPECT_EQ(plan.packs[4].files.size(), 23u);
  EXPECT_EQ(plan.packs[5].files.size(), 81u);

  // No filler at this scale: the product file is the launcher followed by the archive.
  std::string jar = test::ReadFile(inputs.app_jar);
  // The 700000 is the size of the launcher among the default test inputs; it has to follow if that
  // default changes.
  EXPECT_EQ(FindFile(plan, "Core", "Tarvenix")->size, 700000u + jar.size());
  uint64_t total = 0;
  for (const PackPlan& pack : plan.packs) total += pack.TotalBytes();
  // The limit is 8 MiB, or 8388608 bytes, over all packs together.
  EXPECT_LT(total, 8u << 20);
}

TEST(PayloadPlanTest, InputProblemsNameTheInput) {
  TempDir dir;
  const PayloadInputs good = WriteTestInputs(dir);
  test::WriteFile(dir.Path("big-launcher"), "");
  // The file must exist before it can be resized, hence the empty write above. It grows to
  // 113077149 bytes, which leaves 1000 for the archive in a product of 113078149, too few for the
  // test archive.
  std::filesystem::resize_file(dir.Path("big-launcher"), 113078149 - 1000);
  struct Case {
    const char* label;
    // A plain function pointer takes only lambdas without captures, so the temporary directory is
    // passed in as an argument.
    void (*change)(PayloadInputs*, const TempDir&);
    Scale scale;
    std::string expected;
  } cases[] = {
      {"no launcher", [](PayloadInputs* in, const TempDir&) { in->launcher.clear(); },
       Scale::kSmall, "missing input --launcher"},
      {"no uninstall script",
       [](PayloadInputs* in, const TempDir&) { in->uninstall_script.clear(); }, Scale::kSmall,
       "missing input --uninstall-script"},
      {"missing file",
       [](PayloadInputs* in, const TempDir& d) { in->bridge_jar = d.Path("nothing.jar"); },
       Scale::kSmall, dir.Path("nothing.jar") + ": No such file or directory"},
      {"directory", [](PayloadInputs* in, const TempDir& d) { in->copy_jre = d.path(); },
       Scale::kSmall, dir.path() + ": not a regular file"},
      {"product too large",
       [](PayloadInputs* in, const TempDir& d) { in->launcher = d.Path("big-launcher"); },
       Scale::kFull, "more than the product's 113078149"},
  };
  for (const Case& c : cases) {
    PayloadOptions options;
    options.scale = c.scale;
    // Every case starts from the good inputs again, so the one change it makes is the only
    // possible cause of the error.
    options.inputs = good;
    c.change(&options.inputs, dir);
    PayloadPlan plan;
    std::string err;
    EXPECT_FALSE(MakePayloadPlan(options, &plan, &err)) << c.label;
    EXPECT_NE(err.find(c.expected), std::string::npos) << c.label << ": " << err;
  }
}

}  // namespace
}  // namespace tarvenix
