// The engine started with a Windows "os.name", as the bootstrap hands it
// over: the listener lists bind the framework's registry listeners to Windows,
// and both ends start with them (no registry is reached on this system).

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "framework/install/startup_archive_test_support.h"
#include "framework/install/uninstaller_archive.h"
#include "framework/unpack/installer_fixture_test_support.h"

namespace tarvenix {
namespace {

using ::testing::HasSubstr;

// Builds the engine's command line in a fixed order: the engine's own options, then the
// properties, then "--", then the user's arguments. The separator keeps switches such as
// "-console" or "-c" apart from the options before it.
std::vector<std::string> EngineArgv(const std::string& mode, const std::string& archive,
                                    const test::TempDir& dir,
                                    const std::vector<std::string>& user_args) {
  std::vector<std::string> argv = {test::BinPath("tarvenix-engine"),
                                   "--mode",
                                   mode,
                                   "--archive",
                                   archive,
                                   "--java-home",
                                   dir.Path("jre")};
  // Only the properties claim Windows. The file separator stays "/" because the paths passed along
  // are those of the system the test runs on.
  const std::map<std::string, std::string> properties = {
      {"java.version", "17.0.8"}, {"sun.arch.data.model", "64"},   {"os.name", "Windows 10"},
      {"os.arch", "amd64"},       {"user.home", dir.Path("home")}, {"user.name", "tester"},
      {"file.separator", "/"}};
  // Each property takes two arguments, for example "--property" followed by "os.arch=amd64". The
  // map is ordered by name, so the command line is the same on every run.
  for (const auto& [name, value] : properties) {
    argv.insert(argv.end(), {"--property", name + "=" + value});
  }
  argv.push_back("--");
  argv.insert(argv.end(), user_args.begin(), user_args.end());
  return argv;
}

// Points the engine's temporary files and working directory into the test's own directory and
// gives it no display. The directories "tmp" and "programs" are only named here, so a test has to
// create them before it starts the engine.
test::ProcessOptions EngineEnvironment(const test::TempDir& dir, bool admin) {
  test::ProcessOptions options;
  options.env["TMPDIR"] = dir.Path("tmp");
  options.env["DISPLAY"] = std::nullopt;
  options.env["WAYLAND_DISPLAY"] = std::nullopt;
  // Where the rights probe tries to make its directory.
  options.env["ProgramFiles"] = admin ? std::optional(dir.Path("programs")) : std::nullopt;
  options.cwd = dir.path();
  return options;
}

// Runs one console installation without and one with a directory for the rights probe. Both rounds
// must end the same way, so the outcome may not depend on the probe.
TEST(EngineWindowsTest, AnInstallerWithTheRegistryListenerStarts) {
  for (bool admin : {false, true}) {
    SCOPED_TRACE(admin);
    // Declared inside the loop, so the second round starts in a fresh directory and finds nothing
    // left by the first.
    test::TempDir dir;
    ::mkdir(dir.Path("tmp").c_str(), 0700);
    ::mkdir(dir.Path("programs").c_str(), 0755);
    test::StartupArchive archive = test::ProductLikeArchive();
    archive.panels = {test::TestPanel("first", "test.FormlessPanel")};
    archive.extra_entries = {{"resources/RegistrySpec.xml",
                              test::ReadFile(test::SourcePath("resources/RegistrySpec.xml"))}};
    test::WriteStartupArchive(archive, dir.Path("installer"));
    test::ProcessResult r =
        test::RunProcess(EngineArgv("install", dir.Path("installer"), dir, {"-console"}),
                         EngineEnvironment(dir, admin));
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    // The whole standard output is compared, so a single extra line, such as a warning from a
    // listener, fails the test.
    EXPECT_EQ(r.out, "[ Console installation finished ]\n");
  }
}

// Goes the whole way to an uninstaller: a fixture installer is written and opened as a session,
// the session's records are filled in by hand, an archive is made from them, and the engine runs
// that archive.
TEST(EngineWindowsTest, AnUninstallerWithTheRegistryListenerStarts) {
  test::TempDir dir;
  ::mkdir(dir.Path("tmp").c_str(), 0700);
  ::mkdir(dir.Path("programs").c_str(), 0755);
  CustomDataRecord checker, registry;
  // Both records are uninstaller listeners and differ in their constraints: the checker has an
  // empty list, the registry listener one entry for the Windows family.
  checker.type = registry.type = kCustomDataUninstallerListener;
  checker.listener_name = "com.bv.lumivane.install.UninstallChecker";
  checker.os_constraints = std::vector<OsModelRecord>{};
  registry.listener_name = "com.izforge.izpack.event.RegistryUninstallerListener";
  registry.os_constraints = std::vector<OsModelRecord>{test::FamilyConstraint("windows")};
  test::FixtureInstaller fixture;
  fixture.custom_data = {checker, registry};
  std::string err;
  ASSERT_TRUE(test::WriteFixtureInstaller(fixture, dir.Path("installer.jar"), &err)) << err;
  const std::string inst = dir.Path("inst");
  std::unique_ptr<test::FixtureSession> session =
      test::FixtureSession::Open(dir.Path("installer.jar"), inst, &err);
  ASSERT_TRUE(session) << err;
  ::mkdir(inst.c_str(), 0755);
  test::WriteFile(inst + "/a.txt", "a");
  // The file is really on disk and also recorded, so its absence at the end shows that the
  // uninstaller acted on the record.
  session->data().uninstall.AddFile(inst + "/a.txt", true);
  session->data().uninstall.AddRegistryChange(
      {RegistryChange::Kind::kValueSet, RegistryHandler::Root::kLocalMachine, "SOFTWARE\\T", "x"});
  // Has to be set before the archive input is made, because that input is built from this same
  // session data.
  session->data().properties.Set("os.name", "Windows 10");
  UninstallerArchiveInput input;
  ASSERT_TRUE(MakeUninstallerArchiveInput(session->data(), &input, &err)) << err;
  const std::string jar = UninstallerArchivePath(session->data());
  ASSERT_TRUE(WriteUninstallerArchive(input, jar, &err)) << err;

  test::ProcessResult r = test::RunProcess(EngineArgv("uninstall", jar, dir, {"-c", "-f"}),
                                           EngineEnvironment(dir, true));
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("Uninstallation finished."));
  // Checks the effect on the disk as well as the message, which alone would not prove that the
  // file was removed.
  EXPECT_FALSE(test::Exists(inst + "/a.txt"));
}

}  // namespace
}  // namespace tarvenix
