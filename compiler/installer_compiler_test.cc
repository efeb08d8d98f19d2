/*
 * Builds small installers from one fixed description and reads them back, to pin down the layout,
 * records, timestamps and error messages of the installer compiler. A fixture writes the payload
 * and d.xml into a temporary directory. Tests then either parse and compile in-process or run the
 * tarvenix-compile program, and inspect the result with ZipReader, the record decoders, unzip or
 * the JDK. Failure tests edit the description text before compiling, so the line numbers in their
 * expected messages depend on the layout of that text.
 */
#include "compiler/installer_compiler.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/custom_data_record.h"
#include "archive/pack_info_record.h"
#include "archive/zip_reader.h"
#include "common/test_support.h"
#include "compiler/description_parser.h"

namespace tarvenix {
namespace {

using test::BinPath;
using test::ReadFile;
using test::SourcePath;
using test::TempDir;
using test::WriteFile;

const char kDescription[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<installer-description format="1">
  <launcher src="${bin}/launcher"/>
  <code>
    <manifest src="${res}/META-INF/MANIFEST.MF"/>
    <tree src="${classes}"/>
    <file entry="com/izforge/izpack/core/native/tarvenix-engine" src="${bin}/tarvenix-engine"/>
    <tree prefix="com/maker/" src="maker"/>
    <uninstaller-manifest src="${res}/uninstaller-META-INF/MANIFEST.MF"/>
  </code>
  <info app-name="App" app-version="1.0" installation-sub-path="A/B" installer-base="App"/>
  <panels><panel id="readme" class="com.bv.lumivane.install.QXHTMLHelloPanel"/></panels>
  <custom-data>
    <uninstaller-content><entries under="com/maker/"/></uninstaller-content>
    <listener kind="installer" class="com.bv.lumivane.install.InstallChecker"/>
  </custom-data>
  <languages><language code="eng"/></languages>
  <resources>
    <resource name="langpacks/eng.xml" src="eng.xml"/>
    <resource name="InfoPanel.info" src="info.txt"/>
  </resources>
  <packs>
    <pack name="Core" description="core" source="payload/core">
      <file src="icon.ico" target="$INSTALL_PATH/Uninstaller/icon.ico"/>
      <file src="setup.sh" target="$INSTALL_PATH/setup.sh" override="update"/>
      <tree src="." target="$INSTALL_PATH"/>
    </pack>
    <pack name="Help pack" description="help" source="payload/help">
      <tree src="." target="$INSTALL_PATH/help"/>
    </pack>
    <pack name="desktop" description="d" hidden="true">
      <file src="payload/core/setup.sh" target="$INSTALL_PATH/setup.sh"/>
      <executable path="$INSTALL_PATH/setup.sh" stage="postinstall"/>
    </pack>
  </packs>
</installer-description>
)";

// Bytes that deflate a little, so that a pack stream spans several blocks.
std::string Payload(size_t size, uint32_t seed) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    // Unsigned 32-bit arithmetic wraps, which is well defined, so a seed gives the same bytes on
    // every platform. From seed 1 the first step gives 1103527590; shifted right by 16 that is
    // 16838, and 16838 % 23 is 2, so the first byte is 'c'. All bytes fall between 'a' and 'w'.
    seed = seed * 1103515245 + 12345;
    out[i] = static_cast<char>((seed >> 16) % 23 + 'a');
  }
  return out;
}

// Sets access and modification time alike, with no microseconds. ASSERT_EQ needs a function
// returning void and leaves only this helper, so after a failure the caller still goes on, with
// the test marked as failed.
void SetMtime(const std::string& path, time_t seconds) {
  struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimes(path.c_str(), times), 0) << path;
}

// A description with its payload in a temporary directory. `reverse` creates
// the payload files in the opposite order, with the same names, contents and
// times, so that only the file system's own order differs.
class Fixture {
 public:
  explicit Fixture(bool reverse = false) {
    struct File {
      std::string path, data;
    };
    // The list gives b.xml before a.xml, so a tree scan that kept creation order would show up in
    // the expected targets. App is large enough to dominate the Core stream, and empty.txt covers
    // a file that adds no bytes.
    std::vector<File> files = {
        {"payload/core/icon.ico", Payload(1500, 1)},
        {"payload/core/setup.sh", "#!/bin/sh\necho desktop\n"},
        {"payload/core/App", Payload(2'500'000, 2)},
        {"payload/core/db/b.xml", "<b/>"},
        {"payload/core/db/a.xml", "<a/>"},
        {"payload/core/db/empty.txt", ""},
        {"payload/help/manual.pdf", Payload(70'000, 3)},
        {"maker/Check.class", "class bytes"},
        {"maker/logo.png", "png bytes"},
        {"eng.xml", "<langpack/>"},
        {"info.txt", "Welcome\n"},
        {"d.xml", kDescription},
    };
    if (reverse) std::reverse(files.begin(), files.end());
    for (const File& f : files) WriteFile(dir_.Path(f.path), f.data);
    // Times are set in a second pass, after all the writes, because writing a file sets its
    // modification time to now.
    for (const File& f : files) SetMtime(dir_.Path(f.path), 1700000000);
    // Creating a file changes the time of the folder that holds it, so folders are stamped last.
    // Stamping a file or a subfolder does not touch its parent's modification time, so the order
    // within this list is free.
    for (const char* d : {"payload/core/db", "payload/core", "payload/help", "maker"}) {
      SetMtime(dir_.Path(d), 1700000000);
    }
  }

  // Reads d.xml anew on each call, so a test may rewrite the file after building the fixture. A
  // parse failure is recorded as a test failure and yields an empty description. Tests that expect
  // parse errors therefore run the tarvenix-compile program instead of calling Compile.
  InstallerDescription Parse() const {
    std::string err;
    auto d = ParseDescriptionFile(dir_.Path("d.xml"), Defines(), &err);
    EXPECT_TRUE(d) << err;
    return d ? std::move(*d) : InstallerDescription();
  }

  // Supplies the three names that the description uses as ${bin}, ${res} and ${classes}. It is
  // static so that tests can turn the same pairs into -D arguments for the command line.
  static BuildDefines Defines() {
    return {{"bin", std::string(TARVENIX_BIN_DIR)},
            {"res", SourcePath("resources")},
            {"classes", TARVENIX_BOOTSTRAP_CLASSES_DIR}};
  }

  // Compiles into `output` (default: dir/out/installer).
  bool Compile(std::string* err, std::string output = "",
               std::optional<int64_t> fixed_time = 1600000000) const {
    // An empty `output` selects the default path, and a `fixed_time` of nullopt leaves the source
    // files' own times in effect. The result of the mkdir below is ignored because the folder
    // already exists when a fixture compiles twice or a test has put an earlier output there.
    CompileOptions options;
    options.output = output.empty() ? Output() : output;
    options.fixed_time = fixed_time;
    ::mkdir(dir_.Path("out").c_str(), 0755);
    return CompileInstaller(Parse(), options, err);
  }

  std::string Output() const { return dir_.Path("out/installer"); }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
};

// Sorts the names because readdir promises no order. Only "." and ".." are dropped, so a leftover
// temporary file with a leading dot would still be listed. A folder that cannot be opened gives an
// empty list.
std::vector<std::string> DirectoryNames(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(path.c_str())) {
    while (struct dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A missing entry and an empty one both return "", but the missing one also records a failure.
// That is what lets a caller compare with "" to prove that an entry exists and is empty. EXPECT is
// used because ASSERT cannot return from a function that yields a value.
std::string ReadEntry(const ZipReader& zip, const std::string& name) {
  const ZipEntry* entry = zip.Find(name);
  EXPECT_NE(entry, nullptr) << name;
  if (!entry) return "";
  std::string out, err;
  EXPECT_TRUE(zip.ReadToString(*entry, 64 << 20, &out, &err)) << err;
  return out;
}

TEST(InstallerCompilerTest, LauncherThenArchiveInItsOrder) {
  Fixture f;
  std::string err;
  ASSERT_TRUE(f.Compile(&err)) << err;
  struct stat st;
  ASSERT_EQ(::stat(f.Output().c_str(), &st), 0);
  // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits, so the
  // mode must be exactly 0755. The installer is started by running it, which needs the execute
  // bits.
  EXPECT_EQ(st.st_mode & 07777, 0755u);

  std::string launcher = ReadFile(BinPath("launcher"));
  std::string file = ReadFile(f.Output());
  ASSERT_GT(file.size(), launcher.size());
  EXPECT_EQ(file.compare(0, launcher.size(), launcher), 0) << "the launcher comes first, whole";
  auto zip = ZipReader::Open(f.Output(), &err);
  ASSERT_TRUE(zip) << err;
  // The archive begins right where the launcher ends, with no padding between them.
  EXPECT_EQ(zip->archive_start(), launcher.size());

  std::vector<std::string> names;
  for (const ZipEntry& e : zip->entries()) names.push_back(e.name);
  // Stops the test here when the list is too short, since the next lines index into it.
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names[0], "META-INF/");
  EXPECT_EQ(names[1], "META-INF/MANIFEST.MF");
  EXPECT_EQ(names.back(), "resources/packs.info");
  // Folders precede their files; the maker's tree gets its own folder entries.
  auto pos = [&](const std::string& n) {
    // A name that is not found gives names.size(), the largest possible result. An ordering check
    // whose left-hand name is missing therefore fails, as nothing is greater.
    return std::find(names.begin(), names.end(), n) - names.begin();
  };
  EXPECT_LT(pos("com/"), pos("com/izforge/izpack/core/native/tarvenix-engine"));
  EXPECT_LT(pos("com/izforge/izpack/core/native/"),
            pos("com/izforge/izpack/core/native/tarvenix-engine"));
  EXPECT_LT(pos("com/maker/"), pos("com/maker/Check.class"));
  EXPECT_LT(pos("uninstaller-META-INF/MANIFEST.MF"), pos("resources/info"));
  size_t first_resource = pos("resources/info");
  // Checks both directions at once: from resources/info to the end every entry lies under
  // resources/, and before it none does. Resources also get no folder entries, unlike the code
  // trees.
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(i >= first_resource, names[i].starts_with("resources/")) << names[i];
    if (names[i].starts_with("resources/")) EXPECT_FALSE(names[i].ends_with("/")) << names[i];
  }
  for (const char* record :
       {"info", "vars", "ConsolePrefs", "GUIPrefs", "panelsOrder", "customData", "langpacks.info",
        "rules", "dynvariables", "dynconditions", "installerrequirements", "langpacks/eng.xml",
        "InfoPanel.info", "packs/pack-Core", "packs/pack-Help pack", "packs/pack-desktop"}) {
    EXPECT_NE(zip->Find(std::string("resources/") + record), nullptr) << record;
  }
  // The manifests are carried byte for byte.
  EXPECT_EQ(ReadEntry(*zip, "META-INF/MANIFEST.MF"),
            ReadFile(SourcePath("resources/META-INF/MANIFEST.MF")));
  EXPECT_EQ(ReadEntry(*zip, "uninstaller-META-INF/MANIFEST.MF"),
            ReadFile(SourcePath("resources/uninstaller-META-INF/MANIFEST.MF")));
  EXPECT_EQ(ReadEntry(*zip, "com/izforge/izpack/core/native/tarvenix-engine"),
            ReadFile(BinPath("tarvenix-engine")));

  // The uninstaller content names the real file entries under the prefix.
  std::vector<CustomDataRecord> custom;
  ASSERT_TRUE(DecodeCustomData(ReadEntry(*zip, "resources/customData"), &custom, &err)) << err;
  ASSERT_EQ(custom.size(), 2u);
  EXPECT_EQ(custom[0].type, kCustomDataUninstallerJar);
  // The prefix com/maker/ expands to the two files below it, and the folder entry com/maker/
  // itself is left out.
  EXPECT_EQ(custom[0].contents,
            (std::vector<std::string>{"com/maker/Check.class", "com/maker/logo.png"}));
  EXPECT_EQ(custom[1].listener_name, "com.bv.lumivane.install.InstallChecker");
  // The listener has no os element, which is stored as an empty list of constraints.
  EXPECT_EQ(custom[1].os_constraints, std::vector<OsModelRecord>{});
}

TEST(InstallerCompilerTest, PackStreamsOffsetsAndLinkedFile) {
  Fixture f;
  std::string err;
  ASSERT_TRUE(f.Compile(&err)) << err;
  auto zip = ZipReader::Open(f.Output(), &err);
  ASSERT_TRUE(zip) << err;
  std::vector<PackInfoRecord> packs;
  ASSERT_TRUE(DecodePackCatalogue(ReadEntry(*zip, "resources/packs.info"), &packs, &err)) << err;
  ASSERT_EQ(packs.size(), 3u);

  const std::string core_stream = ReadEntry(*zip, "resources/packs/pack-Core");
  const PackInfoRecord& core = packs[0];
  EXPECT_EQ(core.pack.name, "Core");
  std::vector<std::string> targets;
  // Running sum of the sizes so far, which must equal each file's offset in the uncompressed
  // stream. Here icon.ico takes 1500 bytes at 0, setup.sh 23 bytes at 1500, and App starts at
  // 1523. a.xml follows at 2501523, b.xml at 2501527, and both empty.txt and the second icon.ico
  // at 2501531. The total is 2503031.
  int64_t expected_offset = 0;
  for (const PackFileRecord& file : core.files) {
    targets.push_back(*file.target_path);
    // A folder is a record without content: offset -1, size 0 and no stream name. The continue
    // keeps it from advancing the expected offset.
    if (file.is_directory) {
      EXPECT_EQ(file.stream_offset, -1) << *file.target_path;
      EXPECT_EQ(file.size, 0);
      EXPECT_FALSE(file.stream_resource_name.has_value());
      continue;
    }
    EXPECT_EQ(file.stream_offset, expected_offset) << *file.target_path;
    EXPECT_EQ(file.stream_resource_name, "packs/pack-Core");
    EXPECT_EQ(file.size, file.length);
    // Pack records hold milliseconds, so the 1700000000 seconds set by the fixture appear
    // multiplied by 1000.
    EXPECT_EQ(file.mtime, 1700000000000);
    std::string source = f.dir().Path("payload/core/" + file.packed_file.value());
    // This target lies in a folder that the payload does not have, so the source is named outright
    // instead of being built from the packed path.
    if (file.target_path == "$INSTALL_PATH/Uninstaller/icon.ico") {
      source = f.dir().Path("payload/core/icon.ico");
    }
    EXPECT_EQ(core_stream.substr(file.stream_offset, file.length), ReadFile(source))
        << *file.target_path;
    expected_offset += file.size;
  }
  // With every offset checked above, an equal total proves that the stream has no bytes that
  // belong to no file.
  EXPECT_EQ(static_cast<int64_t>(core_stream.size()), expected_offset);
  EXPECT_EQ(core.pack.size, expected_offset);
  EXPECT_EQ(core.pack.file_size, expected_offset);
  // Explicit file items come first, then the tree in name order with a folder ahead of its
  // contents. setup.sh appears once because the tree does not repeat a target already taken, while
  // icon.ico appears twice because its two targets differ.
  EXPECT_EQ(targets,
            (std::vector<std::string>{
                "$INSTALL_PATH/Uninstaller/icon.ico", "$INSTALL_PATH/setup.sh", "$INSTALL_PATH/App",
                "$INSTALL_PATH/db", "$INSTALL_PATH/db/a.xml", "$INSTALL_PATH/db/b.xml",
                "$INSTALL_PATH/db/empty.txt", "$INSTALL_PATH/icon.ico"}));
  // The explicit item's override="update" holds for setup.sh even though the tree also covers that
  // file. App comes from the tree and gets the default.
  EXPECT_EQ(core.files[1].override_type, OverrideType::kUpdate);
  EXPECT_EQ(core.files[2].override_type, OverrideType::kTrue);

  // Help: a tree whose own folder is not a record.
  EXPECT_EQ(packs[1].files.size(), 1u);
  EXPECT_EQ(packs[1].files[0].target_path, "$INSTALL_PATH/help/manual.pdf");

  // desktop: one file, linked to Core's copy, with an empty stream of its own.
  const PackInfoRecord& desktop = packs[2];
  EXPECT_TRUE(desktop.pack.hidden);
  ASSERT_EQ(desktop.files.size(), 1u);
  const PackFileRecord& linked = desktop.files[0];
  EXPECT_EQ(linked.stream_offset, -1);
  EXPECT_FALSE(linked.stream_resource_name.has_value());
  EXPECT_EQ(linked.override_type, OverrideType::kTrue);
  ASSERT_TRUE(linked.linked_pack_file.record);
  // The link carries a full copy of Core's record, including its offset and stream name, which is
  // where the bytes are found.
  EXPECT_EQ(*linked.linked_pack_file.record, core.files[1]);
  EXPECT_EQ(linked.length, core.files[1].length);
  // The pack's size counts the linked file's 23 bytes although its own stream holds none.
  EXPECT_EQ(desktop.pack.size, core.files[1].length);
  EXPECT_EQ(ReadEntry(*zip, "resources/packs/pack-desktop"), "");
  ASSERT_EQ(desktop.executables.size(), 1u);
  EXPECT_EQ(desktop.executables[0].execution_stage, kExecutionStagePostInstall);
}

TEST(InstallerCompilerTest, SameInputsGiveSameBytes) {
  // The second payload is made in reverse order, in another directory: neither
  // the file system's order nor the paths may show in the output.
  Fixture a, b(/*reverse=*/true);
  std::string err;
  ASSERT_TRUE(a.Compile(&err)) << err;
  // Same inputs but another output name, so the output path must not leak into the bytes either.
  ASSERT_TRUE(a.Compile(&err, a.dir().Path("out/again"))) << err;
  ASSERT_TRUE(b.Compile(&err)) << err;
  std::string first = ReadFile(a.Output());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of binary data.
  EXPECT_TRUE(first == ReadFile(a.dir().Path("out/again")));
  EXPECT_TRUE(first == ReadFile(b.Output()));
}

TEST(InstallerCompilerTest, FixedTimeOrSourceTimes) {
  Fixture f;
  std::string err;
  ASSERT_TRUE(f.Compile(&err, "", std::nullopt)) << err;
  auto zip = ZipReader::Open(f.Output(), &err);
  ASSERT_TRUE(zip) << err;
  const ZipEntry* logo = zip->Find("com/maker/logo.png");
  ASSERT_NE(logo, nullptr);
  // The second build goes to another path, so the first output is not replaced while its archive
  // is still in use.
  ASSERT_TRUE(f.Compile(&err, f.dir().Path("out/fixed"))) << err;
  auto fixed = ZipReader::Open(f.dir().Path("out/fixed"), &err);
  ASSERT_TRUE(fixed) << err;
  const ZipEntry* fixed_logo = fixed->Find("com/maker/logo.png");
  ASSERT_NE(fixed_logo, nullptr);
  // 1700000000 is 2023-11-14, 1600000000 is 2020-09-13 (UTC).
  EXPECT_EQ(logo->dos_date, ((2023 - 1980) << 9) | (11 << 5) | 14);
  EXPECT_EQ(fixed_logo->dos_date, ((2020 - 1980) << 9) | (9 << 5) | 13);
  for (const ZipEntry& e : fixed->entries()) EXPECT_EQ(e.dos_date, fixed_logo->dos_date) << e.name;
}

// Two checkouts of the same inputs differ in their files' times; with
// SOURCE_DATE_EPOCH they still give the same installer, whose entries and
// installed files all carry that time.
TEST(InstallerCompilerTest, SourceDateEpochOverridesFileTimes) {
  Fixture a, b(/*reverse=*/true);
  int64_t later = 1750000000;
  // Visits folders as well as files, and the increment gives each of them a different time, so a
  // source time that reached the output would make the two builds differ.
  for (const auto& e : std::filesystem::recursive_directory_iterator(b.dir().path())) {
    SetMtime(e.path().string(), later++);
  }
  constexpr int64_t kEpoch = 1650000000;  // 2022-04-15 05:20:00 UTC
  // Runs the program, because the in-process helper passes a fixed time of its own and would
  // bypass the environment variable. It creates the out folder itself for the same reason.
  auto compile = [&](const Fixture& f) {
    ::mkdir(f.dir().Path("out").c_str(), 0755);
    std::vector<std::string> argv = {BinPath("tarvenix-compile"), "-o", f.Output()};
    for (const auto& [name, value] : Fixture::Defines()) argv.push_back("-D" + name + "=" + value);
    argv.push_back(f.dir().Path("d.xml"));
    test::ProcessOptions options;
    options.env["SOURCE_DATE_EPOCH"] = std::to_string(kEpoch);
    test::ProcessResult r = test::RunProcess(argv, options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return ReadFile(f.Output());
  };
  const std::string first = compile(a);
  EXPECT_TRUE(first == compile(b));

  std::string err;
  auto zip = ZipReader::Open(a.Output(), &err);
  ASSERT_TRUE(zip) << err;
  const uint16_t date = ((2022 - 1980) << 9) | (4 << 5) | 15;
  for (const ZipEntry& e : zip->entries()) EXPECT_EQ(e.dos_date, date) << e.name;
  std::vector<PackInfoRecord> packs;
  ASSERT_TRUE(DecodePackCatalogue(ReadEntry(*zip, "resources/packs.info"), &packs, &err)) << err;
  for (const PackInfoRecord& pack : packs) {
    for (const PackFileRecord& file : pack.files) {
      // Holds for folder records and for the linked file in desktop too, not just for files with
      // bytes in a stream.
      EXPECT_EQ(file.mtime, kEpoch * 1000) << *file.target_path;
    }
  }

  // No -D definitions are passed, which on its own would end with status 1 for undefined names.
  // Status 2 therefore shows that the variable is checked before the description.
  test::ProcessOptions bad;
  bad.env["SOURCE_DATE_EPOCH"] = "yesterday";
  test::ProcessResult r =
      test::RunProcess({BinPath("tarvenix-compile"), "-o", a.Output(), a.dir().Path("d.xml")}, bad);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("SOURCE_DATE_EPOCH must be a number of seconds, not 'yesterday'"),
            std::string::npos)
      << r.err;
}

// A page or listener that the engine cannot make is refused, each with its
// line, all in one run; a listener for other systems only is not checked.
TEST(InstallerCompilerTest, RefusesPagesAndListenersTheEngineLacks) {
  Fixture f;
  std::string text = kDescription;
  for (auto [from, to] : std::initializer_list<std::pair<std::string, std::string>>{
           {"</panels>", "<panel id=\"custom\" class=\"com.example.WelcomePanel\"/></panels>"},
           {"InstallChecker\"/>",
            "InstallChecker\"/><listener kind=\"uninstaller\" class=\"com.example.Cleanup\"/>"
            "<listener kind=\"installer\" class=\"com.example.Registry\">"
            "<os family=\"windows\"/></listener>"}}) {
    text.replace(text.find(from), from.size(), to);
  }
  WriteFile(f.dir().Path("d.xml"), text);
  std::vector<std::string> argv = {BinPath("tarvenix-compile"), "-o", f.Output()};
  for (const auto& [name, value] : Fixture::Defines()) argv.push_back("-D" + name + "=" + value);
  argv.push_back(f.dir().Path("d.xml"));
  test::ProcessResult r = test::RunProcess(argv);
  EXPECT_EQ(r.exit_code, 1);
  const std::string d = "tarvenix-compile: " + f.dir().Path("d.xml");
  // Comparing the whole of stderr also proves that nothing is said about the Windows-only listener
  // or the readme page. The message lists the class names that were tried: Console placed before
  // the final "Panel", then suffixes added to the full name.
  EXPECT_EQ(r.err, d +
                       ":12: page 'custom' (com.example.WelcomePanel): the engine has no "
                       "console form (com.example.WelcomeConsolePanel, "
                       "com.example.WelcomePanelConsole, com.example.WelcomePanelConsoleHelper), "
                       "no unattended form (com.example.WelcomePanelAutomation, "
                       "com.example.WelcomePanelAutomationHelper)\n" +
                       d +
                       ":15: uninstaller listener com.example.Cleanup: the engine has no "
                       "such listener\n");
  EXPECT_NE(::access(f.Output().c_str(), F_OK), 0);
}

// Description errors and pages or listeners the engine lacks come out
// together, in the order of the description's lines.
TEST(InstallerCompilerTest, ReportsDescriptionErrorsWithMissingEngineForms) {
  Fixture f;
  std::string text = kDescription;
  for (auto [from, to] : std::initializer_list<std::pair<std::string, std::string>>{
           {"installer-base=\"App\"", "installer-base=\"App\" single-instance=\"maybe\""},
           {"</panels>", "<panel id=\"custom\" class=\"com.example.WelcomePanel\"/></panels>"},
           {"InstallChecker\"/>",
            "InstallChecker\"/><listener kind=\"uninstaller\" class=\"com.example.Cleanup\"/>"},
           {"code=\"eng\"", "code=\"en\""}}) {
    text.replace(text.find(from), from.size(), to);
  }
  WriteFile(f.dir().Path("d.xml"), text);
  std::vector<std::string> argv = {BinPath("tarvenix-compile"), "-o", f.Output()};
  for (const auto& [name, value] : Fixture::Defines()) argv.push_back("-D" + name + "=" + value);
  argv.push_back(f.dir().Path("d.xml"));
  test::ProcessResult r = test::RunProcess(argv);
  EXPECT_EQ(r.exit_code, 1);
  const std::string d = "tarvenix-compile: " + f.dir().Path("d.xml");
  EXPECT_EQ(r.err, d +
                       ":11: <info> attribute 'single-instance' must be true or false, not "
                       "'maybe'\n" +
                       d +
                       ":12: page 'custom' (com.example.WelcomePanel): the engine has no "
                       "console form (com.example.WelcomeConsolePanel, "
                       "com.example.WelcomePanelConsole, com.example.WelcomePanelConsoleHelper), "
                       "no unattended form (com.example.WelcomePanelAutomation, "
                       "com.example.WelcomePanelAutomationHelper)\n" +
                       d +
                       ":15: uninstaller listener com.example.Cleanup: the engine has no "
                       "such listener\n" +
                       d +
                       ":17: <language> code 'en' must be a three-letter lower-case ISO 639 "
                       "code\n");
  EXPECT_NE(::access(f.Output().c_str(), F_OK), 0);
}

TEST(InstallerCompilerTest, UnzipAndTheJdkOpenTheFile) {
  Fixture f;
  std::string err;
  ASSERT_TRUE(f.Compile(&err)) << err;
  test::ProcessResult unzip = test::RunProcess({"unzip", "-t", f.Output()});
  // unzip warns (status 1) about the launcher's bytes before the archive, and
  // about nothing else.
  EXPECT_TRUE(unzip.exit_code == 0 ||
              (unzip.exit_code == 1 &&
               (unzip.out + unzip.err).find("extra bytes at beginning") != std::string::npos))
      << unzip.out << unzip.err;
  EXPECT_NE(unzip.out.find("No errors detected"), std::string::npos) << unzip.out;

  // The JDK starts the bootstrap named by the manifest, which runs the engine
  // that the archive carries; the engine answers with the file it was asked for.
  std::string answer = f.dir().Path("template.properties");
  // java finds the archive's directory from the end of the file, so the launcher's bytes in front
  // do not hinder it.
  test::ProcessResult java = test::RunProcess(
      {test::JdkPath("bin/java"), "-jar", f.Output(), "-options-template", answer});
  EXPECT_EQ(java.exit_code, 0) << java.out << java.err;
  EXPECT_EQ(::access(answer.c_str(), F_OK), 0) << java.out << java.err;
}

TEST(InstallerCompilerTest, FailureLeavesNothingHalfWritten) {
  struct Case {
    const char* label;
    std::string from, to;
    std::string expected;  // the message, after the fixture directory
  };
  const Case cases[] = {
      {"missing payload file", "src=\"setup.sh\"", "src=\"gone.sh\"",
       "/d.xml:25: payload file DIR/payload/core/gone.sh: No such file or directory"},
      {"missing resource", "src=\"info.txt\"", "src=\"info.html\"",
       "/d.xml:20: resource DIR/info.html: No such file or directory"},
      {"unmatched uninstaller content", "under=\"com/maker/\"", "under=\"com/other/\"",
       "/d.xml:14: uninstaller content: no file entry of the archive lies under 'com/other/'"},
      {"entry given twice", "entry=\"com/izforge/izpack/core/native/tarvenix-engine\"",
       "entry=\"com/maker/logo.png\"",
       "/d.xml:8: entry 'com/maker/logo.png' is already given at line 7"},
      // Fails only once the output is being written.
      {"launcher unreadable", "${bin}/launcher", "${bin}", "launcher BIN: Is a directory"},
  };
  for (const Case& c : cases) {
    Fixture f;
    std::string text = kDescription;
    text.replace(text.find(c.from), c.from.size(), c.to);
    WriteFile(f.dir().Path("d.xml"), text);
    // An earlier output is put in place so that the test can tell whether a failed run touched it.
    WriteFile(f.Output(), "previous installer");
    std::string err;
    EXPECT_FALSE(f.Compile(&err)) << c.label;
    std::string expected = c.expected;
    for (auto [from, to] : {std::pair<std::string, std::string>{"DIR", f.dir().path()},
                            {"BIN", std::string(TARVENIX_BIN_DIR)}}) {
      // Replaces every occurrence and searches from the start each time, so it ends only if the
      // inserted path does not itself contain the placeholder.
      for (size_t at; (at = expected.find(from)) != std::string::npos;) {
        expected.replace(at, from.size(), to);
      }
    }
    // Only the end is compared, as messages that point at a line begin with the fixture's own
    // directory.
    EXPECT_TRUE(err.ends_with(expected)) << c.label << ": " << err;
    EXPECT_EQ(ReadFile(f.Output()), "previous installer") << c.label;
    // The earlier installer must be the only name left, so a temporary file from the failed write
    // counts as a failure.
    EXPECT_EQ(DirectoryNames(f.dir().Path("out")), std::vector<std::string>{"installer"})
        << c.label;
  }
}

// Missing inputs do not hide each other: a packager learns of every one in
// one run, in the order of the description's lines. A pack whose file is
// missing gets no second error for the executable that file would have been.
TEST(InstallerCompilerTest, ReportsEveryMissingInputAtOnce) {
  Fixture f;
  std::string text = kDescription;
  for (auto [from, to] : std::initializer_list<std::pair<std::string, std::string>>{
           {"src=\"payload/core/setup.sh\"", "src=\"payload/core/nope.sh\""},
           {"src=\"setup.sh\"", "src=\"gone.sh\""},
           {"src=\"info.txt\"", "src=\"info.html\""},
           {"${bin}/launcher", "${bin}/no-launcher"}}) {
    text.replace(text.find(from), from.size(), to);
  }
  WriteFile(f.dir().Path("d.xml"), text);
  std::string err;
  EXPECT_FALSE(f.Compile(&err));
  const std::string d = f.dir().Path("d.xml");
  // In-process errors are separated by line breaks with none after the last, and they lack the
  // program-name prefix that the command line adds.
  EXPECT_EQ(err, d + ":3: launcher " + TARVENIX_BIN_DIR +
                     "/no-launcher: No such file or directory\n" + d + ":20: resource " +
                     f.dir().Path("info.html") + ": No such file or directory\n" + d +
                     ":25: payload file " + f.dir().Path("payload/core/gone.sh") +
                     ": No such file or directory\n" + d + ":32: payload file " +
                     f.dir().Path("payload/core/nope.sh") + ": No such file or directory");
  EXPECT_NE(::access(f.Output().c_str(), F_OK), 0);
}

TEST(InstallerCompilerTest, CommandLine) {
  Fixture f;
  std::vector<std::string> defines;
  for (const auto& [name, value] : Fixture::Defines()) defines.push_back("-D" + name + "=" + value);
  auto run = [&](std::vector<std::string> args) {
    std::vector<std::string> argv = {BinPath("tarvenix-compile")};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunProcess(argv);
  };
  std::vector<std::string> good = defines;
  // The fixed time equals the default of the fixture's Compile, which is what allows the two
  // outputs to be compared byte for byte below.
  good.insert(good.end(),
              {"--fixed-time", "1600000000", "-o", f.dir().Path("cli"), f.dir().Path("d.xml")});
  test::ProcessResult ok = run(good);
  EXPECT_EQ(ok.exit_code, 0) << ok.err;
  EXPECT_EQ(ok.err, "") << "no progress line when stderr is not a terminal";
  ASSERT_TRUE(f.Compile(&ok.err)) << ok.err;
  EXPECT_TRUE(ReadFile(f.dir().Path("cli")) == ReadFile(f.Output()));

  // On a terminal (a pseudo-terminal made by script(1)) the progress line is
  // redrawn in place and ended once.
  std::string command;
  // script hands the command to a shell, so each argument is put in single quotes; an argument
  // must not contain one itself.
  for (const std::string& arg : good) command += " '" + arg + "'";
  // With -e, script returns the status of the command it ran, so the exit code checked below is
  // the compiler's.
  test::ProcessResult tty =
      test::RunProcess({"script", "-qec", BinPath("tarvenix-compile") + command, "/dev/null"});
  EXPECT_EQ(tty.exit_code, 0) << tty.out << tty.err;
  // The carriage return goes back to the first column and the escape sequence clears the rest of
  // the line, so a shorter text leaves no remains of a longer one.
  EXPECT_NE(tty.out.find("\r\033[Kpack 1/3 Core  "), std::string::npos) << tty.out;
  EXPECT_NE(tty.out.find("\r\033[Kpack 3/3 desktop  "), std::string::npos) << tty.out;
  // The terminal turns the final line feed into a carriage return and line feed, hence the two
  // characters after the rate.
  EXPECT_TRUE(tty.out.ends_with("/s\r\n")) << tty.out;

  test::ProcessResult undefined = run({"-o", f.dir().Path("x"), f.dir().Path("d.xml")});
  EXPECT_EQ(undefined.exit_code, 1);
  // Every use of an undefined name is reported, each on its own line.
  const std::string d = "tarvenix-compile: " + f.dir().Path("d.xml");
  EXPECT_EQ(
      undefined.err,
      d + ":3: <launcher> attribute 'src': ${bin} is not defined (give it with -D bin=...)\n" + d +
          ":5: <manifest> attribute 'src': ${res} is not defined (give it with -D res=...)\n" + d +
          ":6: <tree> attribute 'src': ${classes} is not defined (give it with -D "
          "classes=...)\n" +
          d + ":7: <file> attribute 'src': ${bin} is not defined (give it with -D bin=...)\n" + d +
          ":9: <uninstaller-manifest> attribute 'src': ${res} is not defined (give it with -D "
          "res=...)\n");

  test::ProcessResult version = run({"--version"});
  EXPECT_EQ(version.exit_code, 0) << version.err;
  // The text is fixed here, so a change of the tool's version or description format must be made
  // in this line too.
  EXPECT_EQ(version.out, "tarvenix-compile 1.1 (description format 1)\n");

  const std::vector<std::string> usage_errors[] = {
      {f.dir().Path("d.xml")},                              // no output
      {"-o", f.dir().Path("x")},                            // no description
      {"--level", "0", "-o", "x", f.dir().Path("d.xml")},   // level out of range
      {"-D", "novalue", "-o", "x", f.dir().Path("d.xml")},  // define without '='
      {"--frobnicate", "-o", "x", f.dir().Path("d.xml")},   // unknown option
  };
  for (const auto& args : usage_errors) {
    test::ProcessResult r = run(args);
    // Usage errors give status 2, while errors in the description give 1. The cases that name
    // d.xml pass no valid definitions, so status 2 also shows that the arguments are checked
    // before the description's undefined names are reported.
    EXPECT_EQ(r.exit_code, 2) << args[0];
    EXPECT_NE(r.err.find("usage: tarvenix-compile"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace tarvenix
