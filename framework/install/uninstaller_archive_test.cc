/*
 * Builds installer archives with known entries, writes uninstaller archives from them and checks
 * entry names, order, contents and the data read back. Installer and CustomData supply the input;
 * Build runs the usual sequence of writing the installer, opening a session, recording files and
 * an executable, making the input and writing the result, and leaves the outcome in a Built. Two
 * tests go their own way: one makes the writing fail, the other unpacks for real and starts the
 * resulting jar with Java.
 */
#include "framework/install/uninstaller_archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "framework/install/uninstaller_data_reader.h"
#include "framework/unpack/installer_fixture_test_support.h"
#include "framework/unpack/unpacker.h"
#include "framework/unpack/unpacker_test_support.h"

namespace tarvenix {
namespace {

using test::FixtureInstaller;
using test::TempDir;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Compared byte for byte with the copied entry later, line ends included.
constexpr char kManifest[] =
    "Manifest-Version: 1.0\r\nCreated-By: 5.2.0.M2-33d5a (IzPack)\r\n"
    "Main-Class: com.izforge.izpack.uninstaller.Uninstaller\r\n";

std::vector<CustomDataRecord> CustomData() {
  CustomDataRecord jar;
  jar.type = kCustomDataUninstallerJar;
  // Three cases in one list: a class that a Windows prefix also covers, one that only this record
  // brings in, and one that the installer archive does not hold.
  jar.contents = std::vector<std::string>{"com/coi/tools/os/Registry.class",
                                          "com/bv/lumivane/install/UninstallChecker.class",
                                          "com/bv/lumivane/install/Gone.class"};
  CustomDataRecord checker;
  checker.type = kCustomDataUninstallerListener;
  checker.listener_name = "com.bv.lumivane.install.UninstallChecker";
  // An empty list, as opposed to an unset one.
  checker.os_constraints = std::vector<OsModelRecord>{};
  CustomDataRecord registry;
  registry.type = kCustomDataUninstallerListener;
  registry.listener_name = "com.izforge.izpack.event.RegistryUninstallerListener";
  // Limited to Windows, to show that the record still reaches the archive on Linux with its
  // constraint.
  registry.os_constraints = std::vector<OsModelRecord>{OsModelRecord{.family = "windows"}};
  CustomDataRecord installer_listener;
  installer_listener.type = kCustomDataInstallerListener;
  installer_listener.listener_name = "com.bv.lumivane.install.InstallChecker";
  // The installer listener stands among the others so that the choice by type has something to
  // drop.
  return {jar, installer_listener, checker, registry};
}

// An installer archive with entries under every prefix that matters, in an
// order unlike the uninstaller's.
FixtureInstaller Installer(std::vector<CustomDataRecord> custom_data) {
  FixtureInstaller installer;
  // A level of its own: if the entries were deflated again at another level, their compressed
  // sizes could change.
  installer.deflate_level = 1;
  // Long and repetitive, so it deflates to far fewer bytes and the comparison of compressed sizes
  // has a real stream to work on.
  const std::string big_class(50000, 'k');
  installer.entries = {
      {"META-INF/", ""},
      {"META-INF/MANIFEST.MF", "Main-Class: com.izforge.izpack.installer.bootstrap.Installer\r\n"},
      {"com/", ""},
      {"com/coi/tools/os/Registry.class", "registry"},
      {"com/bv/lumivane/install/UninstallChecker.class", "checker"},
      {"com/bv/lumivane/install/InstallChecker.class", "installchecker"},
      {"com/izforge/izpack/installer/Unpacker.class", "installer only"},
      {"jline/Console.class", "jline"},
      {"org/fusesource/Ansi.class", "ansi"},
      {"com/izforge/izpack/core/", ""},
      {"com/izforge/izpack/core/os/RegistryHandler.class", "handler"},
      {"com/izforge/izpack/core/native/tarvenix-engine", big_class},
      {"com/izforge/izpack/event/RegistryUninstallerListener.class", "event"},
      {"com/izforge/izpack/api/Api.class", "api"},
      {"com/izforge/izpack/uninstaller/", ""},
      {"com/izforge/izpack/uninstaller/Uninstaller.class", "bootstrap"},
      {"org/picocontainer/Container.class", "pico"},
      {"uninstaller-META-INF/", ""},
      {"uninstaller-META-INF/MANIFEST.MF", kManifest},
      {"com/izforge/izpack/util/Util.class", "util"},
  };
  installer.custom_data = std::move(custom_data);
  return installer;
}

// Keeps the archive's own order, which the tests compare.
std::vector<std::string> EntryNames(const ZipReader& zip) {
  std::vector<std::string> names;
  for (const ZipEntry& e : zip.entries()) names.push_back(e.name);
  return names;
}

// `tmp` comes first, so the directory is removed last, after the session that was opened on files
// inside it.
struct Built {
  TempDir tmp;
  std::unique_ptr<test::FixtureSession> session;
  std::vector<std::string> log;
  std::string output;
};

// Returns void because the ASSERT macros need it. Callers wrap the call in
// ASSERT_NO_FATAL_FAILURE, otherwise a test would go on with a half-filled `built`.
void Build(const FixtureInstaller& installer, const std::string& os_name, Built* built,
           const std::vector<RegistryChange>& registry_changes = {}) {
  std::string err;
  const std::string archive = built->tmp.Path("installer.jar");
  ASSERT_TRUE(test::WriteFixtureInstaller(installer, archive, &err)) << err;
  built->session = test::FixtureSession::Open(archive, built->tmp.Path("inst"), &err);
  ASSERT_TRUE(built->session) << err;
  InstallData& data = built->session->data();
  // Replaces the host's system name, so the Windows branch can be tested anywhere. It must come
  // before the input is made, which copies the properties.
  data.properties.Set("os.name", os_name);
  data.uninstall.AddFile(built->tmp.Path("inst/Tarvenix"), true);
  // A line break and a backslash in a file name: both must come back unchanged from the install
  // log.
  data.uninstall.AddFile(built->tmp.Path("inst/odd\nname\\x"), true);
  ExecutableFileRecord cleanup;
  cleanup.execution_stage = kExecutionStageUninstall;
  cleanup.path = built->tmp.Path("inst/cleanup.sh");
  cleanup.arg_list = {"--quiet"};
  data.uninstall.AddExecutable(cleanup);
  for (const RegistryChange& change : registry_changes) data.uninstall.AddRegistryChange(change);

  UninstallerArchiveInput input;
  ASSERT_TRUE(MakeUninstallerArchiveInput(data, &input, &err)) << err;
  // Set after MakeUninstallerArchiveInput, which replaces the whole input and would drop an
  // earlier sink.
  input.log_sink = [built](const std::string& line) { built->log.push_back(line); };
  built->output = UninstallerArchivePath(data);
  ASSERT_TRUE(WriteUninstallerArchive(input, built->output, &err)) << err;
}

TEST(UninstallerArchiveTest, EntriesInOrderOnLinux) {
  Built built;
  // The plain Linux case: listeners are present, the Windows prefixes are not used.
  ASSERT_NO_FATAL_FAILURE(Build(Installer(CustomData()), "Linux", &built));
  EXPECT_EQ(built.output, built.tmp.Path("inst/Uninstaller/uninstaller.jar"));

  // A second opinion from a tool that shares no code with the writer.
  test::ProcessResult unzip = test::RunProcess({"unzip", "-t", built.output});
  EXPECT_EQ(unzip.exit_code, 0) << unzip.out << unzip.err;

  std::string err;
  std::optional<ZipReader> zip = ZipReader::Open(built.output, &err);
  ASSERT_TRUE(zip) << err;
  // Follows the prefixes and not the installer archive, where jline comes first. Within "core/"
  // the installer's order stays, and RegistryHandler.class is there on Linux because "core/"
  // covers "core/os/". Registry.class comes after langpack.xml, since here only the customData
  // record brings it in.
  EXPECT_THAT(
      EntryNames(*zip),
      ElementsAre(
          "com/izforge/izpack/uninstaller/", "com/izforge/izpack/uninstaller/Uninstaller.class",
          "META-INF/", "META-INF/MANIFEST.MF", "com/izforge/izpack/api/Api.class",
          "com/izforge/izpack/core/", "com/izforge/izpack/core/os/RegistryHandler.class",
          "com/izforge/izpack/core/native/tarvenix-engine", "com/izforge/izpack/util/Util.class",
          "org/picocontainer/Container.class", "jline/Console.class", "org/fusesource/Ansi.class",
          "com/izforge/izpack/event/RegistryUninstallerListener.class", "langpack.xml",
          "com/coi/tools/os/Registry.class", "com/bv/lumivane/install/UninstallChecker.class",
          "install.log", "jarlocation.log", "executables", "uninstallerListeners"));
  std::string manifest;
  ASSERT_TRUE(zip->ReadToString(*zip->Find("META-INF/MANIFEST.MF"), 1 << 20, &manifest, &err));
  EXPECT_EQ(manifest, kManifest);
  // The missing class is reported once and does not stop the archive from being written.
  EXPECT_THAT(built.log, ElementsAre("Uninstaller content missing from the installer archive: "
                                     "com/bv/lumivane/install/Gone.class"));

  // Compressed bytes are copied, not deflated again at another level.
  std::optional<ZipReader> source = ZipReader::Open(built.tmp.Path("installer.jar"), &err);
  ASSERT_TRUE(source) << err;
  const char* engine = "com/izforge/izpack/core/native/tarvenix-engine";
  EXPECT_EQ(zip->Find(engine)->compressed_size, source->Find(engine)->compressed_size);
  EXPECT_EQ(zip->Find(engine)->crc32, source->Find(engine)->crc32);

  // Reads the archive back through the uninstaller's own reader, so writer and reader are tested
  // against each other.
  UninstallerData data;
  ASSERT_TRUE(ReadUninstallerData(*zip, &data, &err)) << err;
  EXPECT_EQ(data.log.install_path, built.tmp.Path("inst"));
  EXPECT_THAT(data.log.files,
              ElementsAre(built.tmp.Path("inst/Tarvenix"), built.tmp.Path("inst/odd\nname\\x")));
  EXPECT_EQ(data.installer_path, built.tmp.Path("installer.jar"));
  ASSERT_EQ(data.executables.size(), 1u);
  EXPECT_EQ(data.executables[0].path, built.tmp.Path("inst/cleanup.sh"));
  EXPECT_THAT(data.executables[0].arg_list, ElementsAre("--quiet"));
  // Two of the three listener records: the installer's own is dropped, the Windows-only one is
  // kept although the system is Linux.
  ASSERT_EQ(data.listeners.size(), 2u);
  EXPECT_EQ(data.listeners[0].listener_name, "com.bv.lumivane.install.UninstallChecker");
  EXPECT_EQ(data.listeners[1].listener_name,
            "com.izforge.izpack.event.RegistryUninstallerListener");
  // Must hold before at(0) below reads through the optional.
  ASSERT_TRUE(data.listeners[1].os_constraints);
  EXPECT_EQ(data.listeners[1].os_constraints->at(0).family, "windows");
}

TEST(UninstallerArchiveTest, WindowsPrefixesAndListenerClassesOnlyWhenTheyApply) {
  struct Case {
    const char* label;
    const char* os_name;
    bool with_listeners;
    bool event_prefix;
    bool registry_from_prefix;  // com/coi/tools/os/ comes before langpack.xml
  };
  // Each case sets system and listeners together: the first expects neither the event classes nor
  // the Windows prefixes, the second expects both.
  const Case cases[] = {
      {"linux without listeners", "Linux", false, false, false},
      {"windows with listeners", "Windows 10", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<CustomDataRecord> custom_data = CustomData();
    if (!c.with_listeners) {
      // Removes both uninstaller listeners but keeps the jar record, so Registry.class is still
      // asked for by name.
      std::erase_if(custom_data, [](const CustomDataRecord& r) {
        return r.type == kCustomDataUninstallerListener;
      });
    }
    Built built;
    ASSERT_NO_FATAL_FAILURE(Build(Installer(custom_data), c.os_name, &built));
    std::string err;
    std::optional<ZipReader> zip = ZipReader::Open(built.output, &err);
    ASSERT_TRUE(zip) << err;
    std::vector<std::string> names = EntryNames(*zip);
    auto at = [&](const std::string& name) {
      // Gives the position of a name, or names.size() when it is absent; hence the comparisons
      // with `end` below.
      return std::find(names.begin(), names.end(), name) - names.begin();
    };
    const long end = static_cast<long>(names.size());
    EXPECT_EQ(at("com/izforge/izpack/event/RegistryUninstallerListener.class") != end,
              c.event_prefix);
    // Tells where the class came from: before langpack.xml it was copied by a prefix, after it by
    // the customData record.
    EXPECT_EQ(at("com/coi/tools/os/Registry.class") < at("langpack.xml"), c.registry_from_prefix);
    EXPECT_NE(at("com/coi/tools/os/Registry.class"), end);  // named by customData either way
    // On Windows both the prefix and the customData record ask for this class, yet it may be
    // stored only once.
    EXPECT_EQ(std::count(names.begin(), names.end(), "com/coi/tools/os/Registry.class"), 1);
    // Classes that serve the installer alone must not travel along, whatever the system.
    EXPECT_EQ(at("com/izforge/izpack/installer/Unpacker.class"), end);
    EXPECT_EQ(at("com/bv/lumivane/install/InstallChecker.class"), end);
  }
}

TEST(UninstallerArchiveTest, TheRegistryChangesOfTheInstallationTravelWithIt) {
  using Root = RegistryHandler::Root;
  // A key and its unnamed value under the same path, so only the kind tells the two records apart.
  const std::vector<RegistryChange> changes = {
      {RegistryChange::Kind::kKeyCreated, Root::kCurrentUser, "SOFTWARE\\Classes\\.ioc", ""},
      {RegistryChange::Kind::kValueSet, Root::kCurrentUser, "SOFTWARE\\Classes\\.ioc", ""}};
  for (bool changed : {false, true}) {
    SCOPED_TRACE(changed);
    Built built;
    ASSERT_NO_FATAL_FAILURE(Build(Installer(CustomData()), "Windows 10", &built,
                                  changed ? changes : std::vector<RegistryChange>{}));
    std::string err;
    std::optional<ZipReader> zip = ZipReader::Open(built.output, &err);
    ASSERT_TRUE(zip) << err;
    // The entry is the last one when there are changes; without changes it is not written at all
    // and the listeners' entry ends the archive.
    EXPECT_EQ(EntryNames(*zip).back(), changed ? "registryChanges" : "uninstallerListeners");
    UninstallerData data;
    ASSERT_TRUE(ReadUninstallerData(*zip, &data, &err)) << err;
    // A missing entry reads back as an empty list and not as an error.
    EXPECT_EQ(data.registry_changes, changed ? changes : std::vector<RegistryChange>{});
  }
}

TEST(UninstallerArchiveTest, FailureLeavesNoFileBehind) {
  Built built;
  FixtureInstaller installer = Installer(CustomData());
  installer.langpack = "";
  std::string err;
  const std::string archive = built.tmp.Path("installer.jar");
  ASSERT_TRUE(test::WriteFixtureInstaller(installer, archive, &err)) << err;
  built.session = test::FixtureSession::Open(archive, built.tmp.Path("inst"), &err);
  ASSERT_TRUE(built.session) << err;
  UninstallerArchiveInput input;
  ASSERT_TRUE(MakeUninstallerArchiveInput(built.session->data(), &input, &err)) << err;
  // Set after the input is made, because the session would supply its own language. The prefix
  // entries are copied before the message file is looked up, so the failure comes when the
  // temporary file already has content.
  input.language = "deu";  // no such message file
  const std::string output = built.tmp.Path("inst/Uninstaller/uninstaller.jar");
  EXPECT_FALSE(WriteUninstallerArchive(input, output, &err));
  EXPECT_THAT(err, HasSubstr("langpacks/deu.xml"));
  std::vector<std::string> left;
  // The directory was made before the failure and stays; what must be gone is the temporary file
  // in it.
  for (const auto& e : std::filesystem::directory_iterator(built.tmp.Path("inst/Uninstaller"))) {
    left.push_back(e.path().filename());
  }
  // The streamed text is evaluated only when the check fails, so front() is never called on an
  // empty vector.
  EXPECT_TRUE(left.empty()) << left.front();
}

TEST(UninstallerDataReaderTest, RefusesAnArchiveWithoutUninstallData) {
  TempDir tmp;
  // An ordinary installer archive, which opens well but has no install log.
  FixtureInstaller installer;
  std::string err;
  ASSERT_TRUE(test::WriteFixtureInstaller(installer, tmp.Path("x.jar"), &err)) << err;
  UninstallerData data;
  EXPECT_FALSE(ReadUninstallerDataFile(tmp.Path("x.jar"), &data, &err));
  EXPECT_EQ(err, tmp.Path("x.jar") + ": no entry install.log (not an uninstaller archive?)");
}

// The uninstaller archive written after a real unpacking starts the engine in
// uninstall mode through the real bootstrap on a real runtime.
TEST(UninstallerArchiveTest, JavaJarReachesTheEngineInUninstallMode) {
  const std::string classes = std::string(TARVENIX_BINARY_DIR) + "/bootstrap/classes";
  std::string java;
  // Tries the runtime of the distribution first and a JDK second; the first one with an executable
  // java is taken.
  for (const std::string& home : {test::DistPath("jre"), test::JdkPath("")}) {
    if (access((home + "/bin/java").c_str(), X_OK) == 0) {
      java = home + "/bin/java";
      break;
    }
  }
  // Without the compiled classes or a runtime the test is skipped and not failed, as both come
  // from separate build steps.
  if (java.empty() || access(classes.c_str(), F_OK) != 0) {
    GTEST_SKIP() << "needs the bootstrap classes and a runtime (build bootstrap_classes, jre)";
  }
  FixtureInstaller installer = Installer(CustomData());
  // Takes out the made-up bootstrap class and engine, so that the real classes and the script
  // below do not meet entries of the same name.
  std::erase_if(installer.entries, [](const auto& e) {
    return e.first.starts_with("com/izforge/izpack/uninstaller/") ||
           e.first == "com/izforge/izpack/core/native/tarvenix-engine";
  });
  // A shell script in place of the engine prints its arguments, so the test can read from the
  // output how the bootstrap called it.
  installer.entries.emplace_back("com/izforge/izpack/core/native/tarvenix-engine",
                                 "#!/bin/sh\necho \"engine $*\"\n");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(classes)) {
    if (!entry.is_regular_file()) continue;
    // Paths relative to the class directory are the entry names that Java looks classes up by.
    installer.entries_from_files.emplace_back(
        std::filesystem::relative(entry.path(), classes).string(), entry.path().string());
  }
  installer.packs = {{.name = "Core", .files = {{.target = "Tarvenix", .data = "product"}}}};

  TempDir tmp;
  std::string err;
  ASSERT_TRUE(test::WriteFixtureInstaller(installer, tmp.Path("installer.jar"), &err)) << err;
  std::unique_ptr<test::FixtureSession> session =
      test::FixtureSession::Open(tmp.Path("installer.jar"), tmp.Path("inst"), &err);
  ASSERT_TRUE(session) << err;
  // The trace and the helpers below are passed on as plain pointers, so they are declared here to
  // outlive the run.
  test::Trace trace;
  test::RecordingProgress progress(&trace);
  test::ScriptedPrompt prompt;
  test::TestProcessRunner runner;
  UnpackerEnvironment env;
  env.progress = &progress;
  env.prompt = &prompt;
  env.runner = &runner;
  env.log = [](const std::string&) {};
  // The run records its files in the session's data, from which the uninstaller input is made
  // next; the order cannot be turned round.
  UnpackResult result = Unpacker(&session->data(), std::move(env)).Run();
  ASSERT_TRUE(result.ok()) << result.Text();

  UninstallerArchiveInput input;
  ASSERT_TRUE(MakeUninstallerArchiveInput(session->data(), &input, &err)) << err;
  // Swallows the expected warning about the missing class, which would otherwise go to standard
  // error.
  input.log_sink = [](const std::string&) {};
  const std::string jar = UninstallerArchivePath(session->data());
  ASSERT_TRUE(WriteUninstallerArchive(input, jar, &err)) << err;

  // The two extra arguments must reach the engine unchanged after a separate "--".
  test::ProcessResult run = test::RunProcess({java, "-jar", jar, "--first", "second"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Only the start and the end of the engine's command line are pinned down; what the bootstrap
  // puts between them is left open.
  EXPECT_THAT(run.out, ::testing::StartsWith("engine --mode uninstall --archive " + jar + " "));
  EXPECT_THAT(run.out, HasSubstr(" -- --first second\n"));

  UninstallerData data;
  ASSERT_TRUE(ReadUninstallerDataFile(jar, &data, &err)) << err;
  EXPECT_EQ(data.log.install_path, tmp.Path("inst"));
  // The pack has a single file. The second path is recorded by the unpacking itself, so the
  // uninstaller learns of it too.
  EXPECT_THAT(data.log.files,
              ElementsAre(tmp.Path("inst/Tarvenix"), tmp.Path("inst/.installationinformation")));
}

}  // namespace
}  // namespace tarvenix
