/*
 * Applies the product's own registry specification through the listener that the runtime's
 * registrations build, once per install mode, and checks which hive ends up holding the
 * application path. The specification is zipped into an archive, opened by a reader and served
 * through the resources that the install data points to. The mode reaches the listener through the
 * shared state object, so the state is handed over at registration and changed only afterwards.
 */
#include <gtest/gtest.h>

#include "archive/zip_test_support.h"
#include "common/test_support.h"
#include "framework/base/in_memory_registry_handler.h"
#include "framework/install/registry_installer_listener.h"
#include "runtime/runtime_registrations.h"

namespace tarvenix {
namespace {

using Root = RegistryHandler::Root;

// The product's registry definitions, applied by the framework's listener
// as the maker's registrations make it: the install mode that the
// installation listener settled picks the hive.
TEST(InstallModeConditionsTest, TheSettledInstallModePicksTheProductsRegistryGroups) {
  test::TempDir dir;
  test::WriteArchiveFile(dir.Path("i.jar"), "",
                         {{"resources/RegistrySpec.xml",
                           test::ReadFile(test::SourcePath("resources/RegistrySpec.xml"))}});
  std::string err;
  std::optional<ZipReader> zip = ZipReader::Open(dir.Path("i.jar"), &err);
  ASSERT_TRUE(zip) << err;
  Resources resources(*zip, {"eng", ""});
  // Both packs are passed in each round, so the hive that is filled depends on the mode and not on
  // the pack selection.
  std::vector<PackRecord> packs(2);
  packs[0].name = "Core_LM";
  packs[1].name = "Core_CU";
  const std::string app_path =
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tarvenix.exe";
  for (bool per_user : {false, true}) {
    SCOPED_TRACE(per_user);
    InstallData data;
    data.resources = &resources;
    data.properties.Set("os.name", "Windows 10");
    data.variables.Set("INSTALL_PATH", "C:\\T");
    Logger logger;
    // A fresh registry per round keeps a value written for one mode from satisfying the checks of
    // the other.
    InMemoryRegistryHandler registry;
    InstallerContext context;
    context.data = &data;
    context.logger = &logger;
    context.registry = &registry;
    InstallCheckerState state;
    ListenerFactory factory;
    RegisterRuntimeListeners(&factory, &state);
    std::unique_ptr<InstallerListener> listener =
        factory.Make(kRegistryInstallerListenerClassName, context);
    ASSERT_TRUE(listener);
    ASSERT_TRUE(listener->Initialise(&err)) << err;
    // Settled after the listeners are made, as the start-up settles it.
    state.set_install_for_current_user(per_user);
    ASSERT_TRUE(listener->AfterPacks(packs, nullptr, &err)) << err;
    // The same path is asked for under both roots: with per_user true it must be present for the
    // current user and absent for the local machine, with false the reverse.
    registry.SetRoot(Root::kCurrentUser);
    EXPECT_EQ(registry.GetValue(app_path, "Path", &err).has_value(), per_user);
    registry.SetRoot(Root::kLocalMachine);
    EXPECT_EQ(registry.GetValue(app_path, "Path", &err).has_value(), !per_user);
  }
}

}  // namespace
}  // namespace tarvenix
