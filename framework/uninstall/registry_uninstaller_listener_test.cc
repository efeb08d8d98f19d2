/*
 * Tests AfterDelete against an in-memory registry: one case undoes a list of changes among values
 * that are not the installation's, the other leaves the registry out. The registry is filled by
 * hand and the change list written to match, so no installer listener is involved.
 */
#include "framework/uninstall/registry_uninstaller_listener.h"

#include <gtest/gtest.h>

#include "framework/base/in_memory_registry_handler.h"

namespace tarvenix {
namespace {

using Root = RegistryHandler::Root;
using Kind = RegistryChange::Kind;

TEST(RegistryUninstallerListenerTest, TakesBackWhatTheInstallationChangedAndNothingElse) {
  InMemoryRegistryHandler registry;
  std::string err;
  // What an installation made, as the installer listener records it, beside
  // what was there before it and what came after it.
  registry.SetRoot(Root::kCurrentUser);
  ASSERT_TRUE(registry.SetValue("SOFTWARE\\Classes", "Before", RegistryValue::String("b"), &err));
  ASSERT_TRUE(
      registry.SetValue("SOFTWARE\\Classes\\iocFile\\shell", "", RegistryValue::String(""), &err));
  ASSERT_TRUE(
      registry.SetValue("SOFTWARE\\Classes\\iocFile", "", RegistryValue::String("T"), &err));
  // This puts a subkey below "SOFTWARE\\App", which the change list names as a created key, and so
  // makes the deletion of that key fail.
  ASSERT_TRUE(
      registry.SetValue("SOFTWARE\\App\\Sub", "Foreign", RegistryValue::String("later"), &err));
  registry.SetRoot(Root::kLocalMachine);
  ASSERT_TRUE(registry.SetValue("SOFTWARE\\Layers", "C:\\T\\java.exe",
                                RegistryValue::String("~ DPIUNAWARE"), &err));
  ASSERT_TRUE(
      registry.SetValue("SOFTWARE\\Layers", "C:\\Other.exe", RegistryValue::String("x"), &err));
  // The list is worked from its end: the "Layers" value goes first, the missing value and
  // "SOFTWARE\\App" fail, then the two values under "iocFile" go, then "shell" and last "iocFile".
  // In forward order "iocFile" would come up while "shell" still exists.
  const std::vector<RegistryChange> changes = {
      {Kind::kKeyCreated, Root::kCurrentUser, "SOFTWARE\\Classes\\iocFile", ""},
      {Kind::kKeyCreated, Root::kCurrentUser, "SOFTWARE\\Classes\\iocFile\\shell", ""},
      {Kind::kValueSet, Root::kCurrentUser, "SOFTWARE\\Classes\\iocFile\\shell", ""},
      {Kind::kValueSet, Root::kCurrentUser, "SOFTWARE\\Classes\\iocFile", ""},
      // Another program put a subkey below it since: the key stays.
      {Kind::kKeyCreated, Root::kCurrentUser, "SOFTWARE\\App", ""},
      // Gone already (another listener deleted it): passed over.
      {Kind::kValueSet, Root::kCurrentUser, "SOFTWARE\\Gone", "x"},
      {Kind::kValueSet, Root::kLocalMachine, "SOFTWARE\\Layers", "C:\\T\\java.exe"},
  };
  Logger logger;
  UninstallerContext context;
  context.logger = &logger;
  context.registry = &registry;
  context.registry_changes = &changes;
  // No change uses this root, so finding it again afterwards shows that the listener restored it.
  registry.SetRoot(Root::kUsers);
  RegistryUninstallerListener listener(context);
  std::vector<std::string> files;
  // True although two of the seven changes fail.
  EXPECT_TRUE(listener.AfterDelete(files, nullptr, &err));
  EXPECT_EQ(registry.GetRoot(), Root::kUsers);

  registry.SetRoot(Root::kCurrentUser);
  EXPECT_FALSE(registry.KeyExists("SOFTWARE\\Classes\\iocFile"));
  EXPECT_EQ(registry.GetValue("SOFTWARE\\Classes", "Before", &err), RegistryValue::String("b"));
  EXPECT_EQ(registry.GetValue("SOFTWARE\\App\\Sub", "Foreign", &err),
            RegistryValue::String("later"));
  registry.SetRoot(Root::kLocalMachine);
  // Just the named value goes; its neighbour under the same key stays.
  EXPECT_FALSE(registry.GetValue("SOFTWARE\\Layers", "C:\\T\\java.exe", &err));
  EXPECT_EQ(registry.GetValue("SOFTWARE\\Layers", "C:\\Other.exe", &err),
            RegistryValue::String("x"));
}

// The change list is filled and the registry handler left out, so the early return comes from the
// missing handler and not from an empty list.
TEST(RegistryUninstallerListenerTest, WithoutARegistryNothingIsTouched) {
  const std::vector<RegistryChange> changes = {
      {Kind::kKeyCreated, Root::kCurrentUser, "SOFTWARE\\T", ""}};
  Logger logger;
  UninstallerContext context;
  context.logger = &logger;
  context.registry_changes = &changes;
  RegistryUninstallerListener listener(context);
  std::vector<std::string> files;
  std::string err;
  EXPECT_TRUE(listener.AfterDelete(files, nullptr, &err));
}

}  // namespace
}  // namespace tarvenix
