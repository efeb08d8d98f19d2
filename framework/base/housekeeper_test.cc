/*
 * Tests two separate classes: Housekeeper, for running each clean-up once and in order, and
 * InMemoryRegistryHandler, for key lookup, separate roots and deletion. The registry test is one
 * long sequence in which later checks rely on keys set earlier.
 */
#include "framework/base/housekeeper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/base/in_memory_registry_handler.h"

namespace tarvenix {
namespace {

TEST(HousekeeperTest, CleanupsRunOnceInOrderIncludingLateOnes) {
  // Declared outside the block because the destructor's clean-ups still write to it.
  std::vector<std::string> ran;
  {
    Housekeeper housekeeper;
    housekeeper.Register([&] { ran.push_back("first"); });
    housekeeper.Register([&] {
      ran.push_back("second");
      // Registers from inside a running clean-up, which would deadlock if RunCleanups held its
      // mutex during the call.
      housekeeper.Register([&] { ran.push_back("registered while cleaning"); });
    });
    housekeeper.RunCleanups();
    // Finds nothing to do; a clean-up run twice would show up as an extra entry in ran.
    housekeeper.RunCleanups();
    housekeeper.Register([&] { ran.push_back("after"); });
  }  // the destructor runs what is left
  EXPECT_THAT(ran, ::testing::ElementsAre("first", "second", "registered while cleaning", "after"));
}

TEST(InMemoryRegistryHandlerTest, BehavesLikeTheRegistry) {
  InMemoryRegistryHandler registry;
  const std::string uninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  std::string err;
  registry.SetRoot(RegistryHandler::Root::kLocalMachine);
  ASSERT_TRUE(registry.SetValue(uninstall + "\\Tarvenix 6.18.1", "UninstallString",
                                RegistryValue::String("C:\\T\\Uninstaller\\uninstall.bat"), &err));
  // Names are compared without regard to case.
  EXPECT_TRUE(registry.KeyExists("software\\MICROSOFT\\windows\\CurrentVersion\\Uninstall"));
  std::optional<RegistryValue> v =
      registry.GetValue(uninstall + "\\tarvenix 6.18.1", "uninstallstring", &err);
  ASSERT_TRUE(v) << err;
  EXPECT_EQ(v->text, "C:\\T\\Uninstaller\\uninstall.bat");
  std::vector<std::string> subkeys;
  ASSERT_TRUE(registry.GetSubkeys(uninstall, &subkeys, &err)) << err;
  // The lookups used other casings, yet the name comes back as it was written.
  EXPECT_THAT(subkeys, ::testing::ElementsAre("Tarvenix 6.18.1"));

  // The roots are separate trees.
  registry.SetRoot(RegistryHandler::Root::kCurrentUser);
  EXPECT_FALSE(registry.KeyExists(uninstall));
  EXPECT_FALSE(registry.GetSubkeys(uninstall, &subkeys, &err));
  registry.SetRoot(RegistryHandler::Root::kLocalMachine);

  EXPECT_FALSE(registry.DeleteKey(uninstall, &err)) << "a key with subkeys stays";
  EXPECT_EQ(err, "registry key has subkeys: " + uninstall);
  EXPECT_TRUE(registry.DeleteKey(uninstall + "\\Tarvenix 6.18.1", &err)) << err;
  EXPECT_FALSE(registry.DeleteKey(uninstall + "\\Tarvenix 6.18.1", &err));
  // Deleting the last subkey leaves its parent in place. The parent has no UninstallString, since
  // that value was set on the subkey.
  EXPECT_TRUE(registry.KeyExists(uninstall));
  EXPECT_FALSE(registry.GetValue(uninstall, "UninstallString", &err));
}

}  // namespace
}  // namespace tarvenix
