// The registry listeners of both ends on a Windows "os.name": what the
// installation writes travels in the uninstaller archive and the
// uninstaller's run takes it back.

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "framework/base/in_memory_registry_handler.h"
#include "framework/console/scripted_console.h"
#include "framework/install/registry_installer_listener.h"
#include "framework/install/uninstaller_archive.h"
#include "framework/uninstall/registry_uninstaller_listener.h"
#include "framework/uninstall/uninstaller_run.h"
#include "framework/unpack/installer_fixture_test_support.h"

namespace tarvenix {
namespace {

using Root = RegistryHandler::Root;
using ::testing::HasSubstr;

// The pack name is the one the fixture's pack carries. The first value has an empty name; the
// second holds a variable, which the test expects to find replaced by the installation path.
constexpr char kSpec[] = R"(<registry>
  <pack name="Core_LM">
    <value name="" keypath="SOFTWARE\Classes\.ioc" root="HKLM" string="iocFile"/>
    <value name="Path" keypath="SOFTWARE\App Paths\Tarvenix.exe" root="HKLM" string="$INSTALL_PATH"/>
  </pack>
</registry>
)";

// The chained assignment gives both records the same constraint to the windows family, which the
// "os.name" values in the test meet on either side.
std::vector<CustomDataRecord> WindowsListeners() {
  CustomDataRecord installer, uninstaller;
  installer.type = kCustomDataInstallerListener;
  installer.listener_name = kRegistryInstallerListenerClassName;
  uninstaller.type = kCustomDataUninstallerListener;
  uninstaller.listener_name = kRegistryUninstallerListenerClassName;
  installer.os_constraints = uninstaller.os_constraints =
      std::vector<OsModelRecord>{OsModelRecord{.family = "windows"}};
  return {installer, uninstaller};
}

// Runs the registry part of an installation by hand, writes the uninstaller archive from its data
// and then starts the uninstaller on that archive. Both ends share one in-memory registry, so the
// final checks see what the second left of the first one's work.
TEST(RegistryUninstallRunTest, AWindowsUninstallerStartsAndTakesBackTheInstallationsValues) {
  test::TempDir tmp;
  test::FixtureInstaller fixture;
  test::FixturePack pack;
  pack.name = "Core_LM";
  fixture.packs = {pack};
  fixture.custom_data = WindowsListeners();
  fixture.entries = {{"resources/RegistrySpec.xml", kSpec}};
  std::string err;
  ASSERT_TRUE(test::WriteFixtureInstaller(fixture, tmp.Path("installer.jar"), &err)) << err;
  const std::string dir = tmp.Path("inst");
  std::unique_ptr<test::FixtureSession> session =
      test::FixtureSession::Open(tmp.Path("installer.jar"), dir, &err);
  ASSERT_TRUE(session) << err;
  InstallData& data = session->data();
  data.properties.Set("os.name", "Windows 10");

  // The installation's side: the listener writes and records.
  InMemoryRegistryHandler registry;
  registry.SetRoot(Root::kLocalMachine);
  // A value from before the installation makes "SOFTWARE\\Classes" a key the installation did not
  // create. It has to outlive the uninstallation, as the last check shows.
  ASSERT_TRUE(registry.SetValue("SOFTWARE\\Classes", "Other", RegistryValue::String("o"), &err));
  Logger logger;
  InstallerContext context;
  context.data = &data;
  context.logger = &logger;
  context.registry = &registry;
  RegistryInstallerListener writer(context, BuiltInConditions(data.properties));
  ASSERT_TRUE(writer.Initialise(&err)) << err;
  ASSERT_TRUE(writer.AfterPacks(data.selected_packs, nullptr, &err)) << err;
  ASSERT_EQ(registry.GetValue("SOFTWARE\\App Paths\\Tarvenix.exe", "Path", &err),
            RegistryValue::String(dir));
  ::mkdir(dir.c_str(), 0755);
  test::WriteFile(dir + "/a.txt", "a");
  data.uninstall.AddFile(dir + "/a.txt", true);
  UninstallerArchiveInput input;
  // The archive input is taken from data, so the listener's records and the logged file must be in
  // it by now; anything added later would not travel.
  ASSERT_TRUE(MakeUninstallerArchiveInput(data, &input, &err)) << err;
  const std::string jar = UninstallerArchivePath(data);
  ASSERT_TRUE(WriteUninstallerArchive(input, jar, &err)) << err;

  // The uninstaller's side, on the same system.
  HandOver hand_over;
  hand_over.mode = HandOver::Mode::kUninstall;
  hand_over.archive = jar;
  hand_over.properties = {{"os.name", "Windows 10"}, {"file.separator", "/"}};
  // Text console and no confirmation, so the scripted console needs no answers.
  hand_over.user_args = {"-c", "-f"};
  ScriptedConsole console;
  UninstallerRunOptions options;
  options.console = &console;
  options.interactive = true;
  options.registry = &registry;
  // The current root differs from the one the values were written under, so they are found only if
  // the listener sets the root of each change itself.
  registry.SetRoot(Root::kCurrentUser);
  EXPECT_EQ(RunUninstaller(hand_over, {}, options), 0) << console.output();
  EXPECT_THAT(console.output(), HasSubstr("Uninstallation finished."));
  EXPECT_FALSE(test::Exists(dir + "/a.txt"));
  registry.SetRoot(Root::kLocalMachine);
  // The installation also created this parent of the value's key, so it has to go as well.
  EXPECT_FALSE(registry.KeyExists("SOFTWARE\\App Paths"));
  EXPECT_FALSE(registry.KeyExists("SOFTWARE\\Classes\\.ioc"));
  EXPECT_EQ(registry.GetValue("SOFTWARE\\Classes", "Other", &err), RegistryValue::String("o"));
}

}  // namespace
}  // namespace tarvenix
