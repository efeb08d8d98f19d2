// The Tarvenix installer of build/dist, as examples/tarvenix/installer.cmake
// builds it from examples/tarvenix/tarvenix.xml: it starts through the launcher
// and the delivered runtime, the JDK and unzip open it, it is reproducible, and
// its records hold the values of the description.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/custom_data_record.h"
#include "archive/dynamic_variable_record.h"
#include "archive/gui_prefs_record.h"
#include "archive/info_record.h"
#include "archive/java_dump_test_support.h"
#include "archive/pack_info_record.h"
#include "archive/panel_record.h"
#include "archive/vars_record.h"
#include "archive/zip_reader.h"
#include "common/test_support.h"

namespace tarvenix {
namespace {

using test::DistPath;
using test::ReadFile;
using test::RunProcess;
using test::TempDir;

#ifdef TARVENIX_INSTALLER_ARGS_FILE
// The build passes the path of the argument file in the macro. Without it both constants still
// exist, so the tests compile and SetUp skips them.
constexpr bool kHaveInstaller = true;
const char kArgsFile[] = TARVENIX_INSTALLER_ARGS_FILE;
#else
constexpr bool kHaveInstaller = false;
const char kArgsFile[] = "";
#endif

// Opens the installer afresh for each test. A skip or a failed ASSERT in SetUp keeps the test body
// from running, so the bodies use zip_ without checking it.
class TarvenixInstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kHaveInstaller) GTEST_SKIP() << "the installer's building blocks are not all built";
    path_ = DistPath("Tarvenix-6.18.1-installer");
    std::string err;
    auto zip = ZipReader::Open(path_, &err);
    ASSERT_TRUE(zip) << err;
    zip_.emplace(std::move(*zip));
  }

  // Returns the contents of one entry. A missing entry is recorded as a failure and gives an empty
  // string, so a test that expects empty contents still fails when the entry is absent.
  std::string Entry(const std::string& name) {
    const ZipEntry* entry = zip_->Find(name);
    EXPECT_NE(entry, nullptr) << name;
    std::string out, err;
    if (entry) EXPECT_TRUE(zip_->ReadToString(*entry, 64 << 20, &out, &err)) << err;
    return out;
  }

  std::string path_;
  // Empty until SetUp has opened the archive, since a reader is obtained only from
  // ZipReader::Open.
  std::optional<ZipReader> zip_;
};

TEST_F(TarvenixInstallerTest, StartsThroughLauncherRuntimeAndBootstrap) {
  // Started from elsewhere, the launcher must find build/dist/jre beside itself
  // and hand the arguments to the runtime's -jar start of its own file.
  TempDir elsewhere;
  test::ProcessOptions options;
  options.cwd = elsewhere.path();
  // The engine proves it ran on this archive by answering a request that
  // needs its panel list with a file.
  std::string template_file = elsewhere.Path("options.properties");
  test::ProcessResult r = RunProcess({path_, "-options-template", template_file}, options);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Checking java in " + DistPath("./jre/bin/java")), std::string::npos)
      << r.out;
  // One string is searched for, so the three arguments must stand next to each other in this
  // order. The installer appears under its bare name although the test starts it by its path, and
  // the caller's own argument follows it.
  EXPECT_NE(r.out.find("-args[1] -jar\n-args[2] Tarvenix-6.18.1-installer\n-args[3] "
                       "-options-template\n"),
            std::string::npos)
      << r.out;
  // The exit code alone would not show that the option reached the engine; the written file does.
  EXPECT_EQ(::access(template_file.c_str(), F_OK), 0) << r.out << r.err;
}

// Compares the archive as seen by three readers: the names from ZipReader, those printed by the
// JDK's jar tool, and the total that unzip reports.
TEST_F(TarvenixInstallerTest, UnzipAndTheJdkListTheSameEntries) {
  std::vector<std::string> ours;
  for (const ZipEntry& e : zip_->entries()) ours.push_back(e.name);

  test::ProcessResult jar = RunProcess({test::JdkPath("bin/jar"), "tf", path_});
  ASSERT_EQ(jar.exit_code, 0) << jar.err;
  std::vector<std::string> listed;
  std::istringstream lines(jar.out);
  for (std::string line; std::getline(lines, line);) listed.push_back(line);
  // Compares sequences, so the order of the entries must agree as well as their names.
  EXPECT_EQ(listed, ours);

  test::ProcessResult unzip = RunProcess({"unzip", "-l", path_});
  // unzip exits with 1 when it has mere warnings, such as extra bytes before the archive, and
  // still lists the entries. Higher codes are real errors.
  EXPECT_LE(unzip.exit_code, 1) << unzip.out << unzip.err;
  EXPECT_NE(unzip.out.find(std::to_string(ours.size()) + " files"), std::string::npos) << unzip.out;

  EXPECT_EQ(ours.front(), "META-INF/");
  EXPECT_EQ(ours.back(), "resources/packs.info");
  // Counts by prefix, so an entry added to or dropped from resources/ changes the number,
  // directory entries included.
  EXPECT_EQ(std::count_if(ours.begin(), ours.end(),
                          [](const std::string& n) { return n.starts_with("resources/"); }),
            50);
}

TEST_F(TarvenixInstallerTest, SecondBuildIsByteIdentical) {
  std::vector<std::string> argv = {test::BinPath("tarvenix-compile"), "--quiet"};
  std::istringstream lines(ReadFile(kArgsFile));
  // A line is one argument as it stands, so spaces within it need no quoting.
  for (std::string line; std::getline(lines, line);) argv.push_back(line);
  TempDir dir;
  // The second build goes to a temporary directory and leaves the installer under test alone.
  argv.insert(argv.end(), {"-o", dir.Path("again")});
  test::ProcessResult r = RunProcess(argv);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Compared inside EXPECT_TRUE, which keeps a mismatch from printing two whole installers.
  EXPECT_TRUE(ReadFile(dir.Path("again")) == ReadFile(path_));
}

// The JDK's own deserialization reads every record of the built file as this
// codec does, so the values checked above are the values a runtime sees.
TEST_F(TarvenixInstallerTest, TheJdkReadsEveryRecordAsTheCodecDoes) {
#ifndef TARVENIX_OBJECT_STREAM_HARNESS
  // The macro is the class path of the Java side, so without it there is nothing to compare with.
  GTEST_SKIP() << "the object stream harness is not built";
#else
  const char* kRecords[] = {"info",         "vars",          "ConsolePrefs",          "GUIPrefs",
                            "panelsOrder",  "customData",    "langpacks.info",        "rules",
                            "dynvariables", "dynconditions", "installerrequirements", "packs.info"};
  TempDir dir;
  std::vector<std::string> argv = {test::JdkPath("bin/java"), "-cp", TARVENIX_OBJECT_STREAM_HARNESS,
                                   "harness.ObjectStreamHarness", "dump"};
  std::string expected;
  // Writes each record to a file of its own for the harness and appends the codec's dump of the
  // same bytes to `expected`, under a heading with the record's name. Arguments and expected text
  // grow in the same order, so the whole output can be compared at once.
  for (const char* name : kRecords) {
    const std::string bytes = Entry(std::string("resources/") + name);
    test::WriteFile(dir.Path(name), bytes);
    argv.push_back(dir.Path(name));
    const std::string dump = DumpObjectStream(bytes);
    // Without this check a record that both sides dump as nothing would count as equal.
    EXPECT_FALSE(dump.empty()) << name;
    expected += "== " + std::string(name) + "\n" + dump;
  }
  test::ProcessResult r = RunProcess(argv);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, expected);
#endif
}

// Decodes one record after another and checks chosen values. Decoding is asserted, not merely
// expected, because the checks that follow would otherwise look at records that were not filled.
TEST_F(TarvenixInstallerTest, RecordsHoldTheDescribedValues) {
  std::string err;
  InfoRecord info;
  ASSERT_TRUE(DecodeInfo(Entry("resources/info"), &info, &err)) << err;
  EXPECT_EQ(info.app_name, "Tarvenix");
  EXPECT_EQ(info.app_version, "6.18.1");
  EXPECT_EQ(info.app_url, "https://www.brevalon.example/tarvenix");
  EXPECT_EQ(info.installation_sub_path, "Brevalon/Halvoria/Tarvenix");
  EXPECT_EQ(info.uninstaller_path, "$INSTALL_PATH/Uninstaller");
  EXPECT_TRUE(info.is_single_instance);
  EXPECT_TRUE(info.write_installation_information);

  VarsRecord vars;
  ASSERT_TRUE(DecodeVars(Entry("resources/vars"), &vars, &err)) << err;
  EXPECT_EQ(vars.entries.size(), 70u);
  // The map serves lookup by name. A variable that is absent reads as an empty string through
  // operator[], so the comparison fails and nothing crashes.
  std::map<std::string, std::string> by_name(vars.entries.begin(), vars.entries.end());
  EXPECT_EQ(by_name["AnalyticsCheckboxEnabled"], "true");
  EXPECT_EQ(by_name["DesktopShortcutCheckboxEnabled"], "true");
  for (const auto& [name, value] : vars.entries) {
    // Nothing of the build machine: no absolute paths but the root itself.
    EXPECT_FALSE(value.size() > 1 && value.front() == '/') << name << "=" << value;
    // Finds the directory in the middle of a value too, which the test of the first character
    // misses.
    EXPECT_EQ(value.find("/work/"), std::string::npos) << name;
  }

  std::vector<PanelRecord> panels;
  ASSERT_TRUE(DecodePanels(Entry("resources/panelsOrder"), &panels, &err)) << err;
  std::vector<std::string> ids;
  // A panel without an id becomes an empty string, which keeps its place in the list and makes the
  // comparison fail.
  for (const PanelRecord& p : panels) ids.push_back(p.panel_id.value_or(""));
  EXPECT_EQ(ids,
            (std::vector<std::string>{"readme", "licence.panel", "analytics.panel", "target.panel",
                                      "shortcut.panel", "install.panel", "finish.panel"}));

  GuiPrefsRecord gui;
  ASSERT_TRUE(DecodeGuiPrefs(Entry("resources/GUIPrefs"), &gui, &err)) << err;
  EXPECT_EQ(gui.modifier.size(), 9u);
  EXPECT_EQ(gui.modifier.front().first, "headingBackgroundColor");  // key order

  std::vector<DynamicVariableRecord> dynamic;
  ASSERT_TRUE(DecodeDynamicVariables(Entry("resources/dynvariables"), &dynamic, &err)) << err;
  // Asserted because element 1 is read next. The same holds for the five custom data records
  // below, which are read by position up to 4.
  ASSERT_EQ(dynamic.size(), 2u);
  EXPECT_EQ(dynamic[1].name, "DesktopShortcutCheckboxEnabled");

  // The uninstaller content is exactly the maker's folder as carried.
  std::vector<CustomDataRecord> custom;
  ASSERT_TRUE(DecodeCustomData(Entry("resources/customData"), &custom, &err)) << err;
  ASSERT_EQ(custom.size(), 5u);
  std::vector<std::string> maker_files;
  for (const ZipEntry& e : zip_->entries()) {
    // Directory entries are left out, as the record is compared with a list of files. The names
    // are gathered in archive order, which the record must follow as well.
    if (e.name.starts_with("com/bv/lumivane/install/") && !e.is_directory()) {
      maker_files.push_back(e.name);
    }
  }
  EXPECT_FALSE(maker_files.empty());
  EXPECT_EQ(custom[0].contents, maker_files);
  EXPECT_EQ(custom[2].listener_name, "com.bv.lumivane.install.InstallChecker");
  // The optional is tested before it is dereferenced, and its size before the first element is
  // read on the next line.
  ASSERT_TRUE(custom[4].os_constraints && custom[4].os_constraints->size() == 1u);
  EXPECT_EQ((*custom[4].os_constraints)[0].family, "windows");
}

// Checks the catalogue against the streams in the archive, then follows one file that two packs
// share: Core stores setup_desktop_entry.sh and desktopfile merely links to it. The executables of
// all packs are compared last.
TEST_F(TarvenixInstallerTest, PacksAndTheLinkedDesktopFile) {
  std::string err;
  std::vector<PackInfoRecord> packs;
  ASSERT_TRUE(DecodePackCatalogue(Entry("resources/packs.info"), &packs, &err)) << err;
  std::vector<std::string> names;
  for (const PackInfoRecord& p : packs) names.push_back(p.pack.name.value_or(""));
  EXPECT_EQ(names,
            (std::vector<std::string>{"Core", "Old DataBases", "Help", "Third Parties plugins",
                                      "Additional utilities", "Additional specific utilities",
                                      "jreBundle", "desktopfile"}));
  for (const PackInfoRecord& p : packs) {
    bool hidden = p.pack.name == "jreBundle" || p.pack.name == "desktopfile";
    EXPECT_EQ(p.pack.hidden, hidden) << *p.pack.name;
    EXPECT_TRUE(p.pack.required && p.pack.preselected && p.pack.uninstall) << *p.pack.name;
    EXPECT_EQ(p.pack.size, p.pack.file_size);
    // The stream holds exactly the stored files.
    int64_t stored = 0;
    for (const PackFileRecord& f : p.files) {
      // A negative offset marks a file with no bytes in this pack's stream, such as the linked one
      // below with -1. The sizes of the others must add up to the length of the stream entry.
      if (f.stream_offset >= 0) stored += f.size;
    }
    const ZipEntry* stream = zip_->Find("resources/packs/pack-" + *p.pack.name);
    ASSERT_NE(stream, nullptr) << *p.pack.name;
    EXPECT_EQ(static_cast<int64_t>(stream->uncompressed_size), stored) << *p.pack.name;
  }

  const PackInfoRecord& core = packs[0];
  std::vector<std::string> first;
  // The order of these files matters further down, where files 0 and 1 are taken by position.
  for (size_t i = 0; i < 4; ++i) first.push_back(core.files[i].target_path.value_or(""));
  EXPECT_EQ(first,
            (std::vector<std::string>{
                "$INSTALL_PATH/Uninstaller/uninstall.ico", "$INSTALL_PATH/setup_desktop_entry.sh",
                "$INSTALL_PATH/Tarvenix", "$INSTALL_PATH/Uninstaller/uninstall.sh"}));
  const PackFileRecord& setup = core.files[1];
  // Stored files follow each other without a gap, so the second begins where the first ends: after
  // a first file of 100 bytes, at offset 100.
  EXPECT_EQ(setup.stream_offset, core.files[0].length);
  size_t updates = 0;
  for (const PackInfoRecord& p : packs) {
    // The comparison adds 0 or 1, so this counts the files with override kUpdate over all packs.
    // With a total of 1, the setup script is the only one, and the override has not spread to its
    // neighbours.
    for (const PackFileRecord& f : p.files) updates += f.override_type == OverrideType::kUpdate;
  }
  EXPECT_EQ(setup.override_type, OverrideType::kUpdate);
  EXPECT_EQ(updates, 1u);

  // Position 7 is desktopfile, the last of the eight names compared above.
  const PackInfoRecord& desktop = packs[7];
  ASSERT_EQ(desktop.files.size(), 1u);
  const PackFileRecord& linked = desktop.files[0];
  // Core already stores this file, so the record here has neither an offset nor a stream name,
  // only the link to Core's record.
  EXPECT_EQ(linked.stream_offset, -1);
  EXPECT_FALSE(linked.stream_resource_name.has_value());
  ASSERT_TRUE(linked.linked_pack_file.record);
  // Compares by value: the linked record must equal Core's own, whose offset and stream name lead
  // to the bytes.
  EXPECT_EQ(*linked.linked_pack_file.record, setup);
  EXPECT_EQ(setup.stream_resource_name, "packs/pack-Core");
  // A pack that stores nothing still has a stream entry, of length zero. Entry would report a
  // failure if it were absent.
  EXPECT_EQ(Entry("resources/packs/pack-desktopfile"), "");

  // Executables: pack, path, type, stage, on failure, keep.
  struct Exe {
    std::string pack, path;
    int32_t type, stage, on_failure;
    bool keep;
  };
  const std::string bridge = "$INSTALL_PATH/third_parties_plugins/devtools-bridge-1.4.2.jar";
  const std::string sealkit = "$INSTALL_PATH/utilities/SealKit/bin/";
  // The rows follow the order of the packs and, within a pack, that of its executables, because
  // the two lists are compared as sequences.
  const Exe expected[] = {
      {"Core", "$INSTALL_PATH/Tarvenix", 0, 1, 2, false},
      {"Core", "$INSTALL_PATH/Uninstaller/uninstall.sh", 0, 1, 2, false},
      {"Third Parties plugins", bridge, 1, 0, 1, true},
      {"Additional specific utilities", sealkit + "SealKitGui", 0, 1, 2, false},
      {"Additional specific utilities", sealkit + "SealKitCli", 0, 1, 2, false},
      {"Additional specific utilities", sealkit + "Utilities/Linux/imgtool", 0, 1, 2, false},
      {"jreBundle", "$INSTALL_PATH/Uninstaller/copy_jre.sh", 0, 0, 2, false},
      {"desktopfile", "$INSTALL_PATH/setup_desktop_entry.sh", 0, 0, 2, false},
  };
  // Each executable becomes one string, so a mismatch prints as readable text. The first row gives
  // "Core $INSTALL_PATH/Tarvenix 012-": type 0, stage 1, on failure 2, not kept.
  std::vector<std::string> got, want;
  for (const PackInfoRecord& p : packs) {
    for (const ExecutableFileRecord& e : p.executables) {
      got.push_back(*p.pack.name + " " + e.path.value_or("") + " " + std::to_string(e.type) +
                    std::to_string(e.execution_stage) + std::to_string(e.on_failure) +
                    (e.keep_file ? "k" : "-"));
      // The main class is not part of the string, so it is checked here, and only for jars.
      if (e.type == kExecutableTypeJar) {
        EXPECT_EQ(e.main_class, "com.brevalon.bridge.SelfInstall");
      }
    }
  }
  for (const Exe& e : expected) {
    want.push_back(e.pack + " " + e.path + " " + std::to_string(e.type) + std::to_string(e.stage) +
                   std::to_string(e.on_failure) + (e.keep ? "k" : "-"));
  }
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace tarvenix
