/*
 * Runs the registry listener against an in-memory registry and checks what it writes, what it
 * records for the uninstaller and how it fails. The fixture packs a definitions text into a small
 * archive, opens it as resources and gives the listener a context that points at the fixture's own
 * data, logger and registry. A test first settles that context, then builds the listener, calls
 * Initialise, which reads the definitions, and goes on to AfterPacks when that succeeded. Lookups
 * go to the handler's current root, so the root is set before a key is checked.
 */
#include "framework/install/registry_installer_listener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "archive/zip_test_support.h"
#include "common/test_support.h"
#include "framework/base/in_memory_registry_handler.h"

namespace tarvenix {
namespace {

using Root = RegistryHandler::Root;
using Kind = RegistryChange::Kind;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One group for each way a group is decided: a negated condition, a plain one, no condition but a
// pack that is not installed, and a condition the evaluator does not know. The dword text is
// decimal: "730281" is expected back as the number 730281.
constexpr char kSpec[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<registry>
  <pack name="Core_LM" condition="!installForCurrentUser">
    <value name="" keypath="SOFTWARE\Classes\.ioc" root="HKLM" string="iocFile"/>
    <value name="Size" keypath="SOFTWARE\Uninstall\$UNINSTALL_NAME" root="HKLM" dword="730281"/>
  </pack>
  <pack name="Core_CU" condition="installForCurrentUser">
    <value name="Path" keypath="SOFTWARE\App Paths\Tarvenix.exe" root="HKCU" string="$INSTALL_PATH"/>
    <value name="Kept" keypath="SOFTWARE\Shared" root="HKCU" string="new" saveprevious="true"/>
  </pack>
  <pack name="Elsewhere">
    <value name="x" keypath="SOFTWARE\Never" root="HKLM" string="y"/>
  </pack>
  <pack name="Odd" condition="noSuchCondition">
    <value name="x" keypath="SOFTWARE\Odd" root="HKLM" string="y"/>
  </pack>
</registry>
)";

PackRecord Pack(const std::string& name) {
  PackRecord pack;
  pack.name = name;
  return pack;
}

class RegistryInstallerListenerTest : public ::testing::Test {
 protected:
  // Each test starts from kSpec; one that needs other definitions calls UseSpec again before it
  // builds its listener.
  void SetUp() override { UseSpec(kSpec); }

  // Can be called again within a test: it rewrites the archive, reopens it and points `data` and
  // `context` at the fixture's members once more, which also undoes a test's change to
  // context.registry.
  void UseSpec(const std::string& spec) {
    // An unrelated entry, so the archive has content even when there are no definitions.
    std::vector<test::TestEntry> entries = {{"resources/other", "x"}};
    // An empty `spec` means that the entry is absent, not that it is present and empty.
    if (!spec.empty()) entries.push_back({"resources/RegistrySpec.xml", spec});
    test::WriteArchiveFile(dir.Path("i.jar"), "", entries);
    std::string err;
    zip = ZipReader::Open(dir.Path("i.jar"), &err);
    ASSERT_TRUE(zip) << err;
    resources = std::make_unique<Resources>(*zip, ResourceLocale{"eng", ""});
    // The assignment above destroyed the earlier Resources object, so the pointer must be renewed
    // here.
    data.resources = resources.get();
    data.variables.Set("INSTALL_PATH", "C:\\Program Files\\Tarvenix");
    data.variables.Set("APP_NAME", "Tarvenix");
    context.data = &data;
    context.logger = &logger;
    context.registry = &registry;
  }

  // Decides "installForCurrentUser" by `per_user`; nothing else.
  ConditionEvaluator Conditions(bool per_user) {
    // `per_user` is captured by value, since the evaluator outlives this call. An empty optional
    // with a message means "cannot be decided", which is not the same as false.
    return [per_user](const std::string& id, std::string* err) -> std::optional<bool> {
      if (id == "installForCurrentUser") return per_user;
      *err = "unknown condition '" + id + "'";
      return std::nullopt;
    };
  }

  test::TempDir dir;
  std::optional<ZipReader> zip;
  std::unique_ptr<Resources> resources;
  InstallData data;
  Logger logger;
  InMemoryRegistryHandler registry;
  InstallerContext context;
  std::string err;
  // "Elsewhere" is left out so that its group has no installed pack; "Odd" is in, so only its
  // undecidable condition can hold its group back.
  const std::vector<PackRecord> installed = {Pack("Core_LM"), Pack("Core_CU"), Pack("Odd")};
};

TEST_F(RegistryInstallerListenerTest, WritesTheGroupsOfInstalledPacksWhoseConditionHolds) {
  // With false, "!installForCurrentUser" holds and only the HKLM group of Core_LM is written; with
  // true it is the other way round.
  for (bool per_user : {false, true}) {
    SCOPED_TRACE(per_user);
    // A new registry for each turn, so that keys of the first cannot satisfy the checks of the
    // second.
    InMemoryRegistryHandler fresh;
    context.registry = &fresh;
    // The listener sets this variable itself, so the second turn would otherwise start with the
    // first one's name.
    data.variables.Unset("UNINSTALL_NAME");
    // A root that no definition uses: if the listener left its own root behind, the check below
    // would see it.
    fresh.SetRoot(Root::kClassesRoot);
    RegistryInstallerListener listener(context, Conditions(per_user));
    ASSERT_TRUE(listener.Initialise(&err)) << err;
    ASSERT_TRUE(listener.AfterPacks(installed, nullptr, &err)) << err;
    EXPECT_EQ(fresh.GetRoot(), Root::kClassesRoot) << "the caller's root is kept";

    fresh.SetRoot(Root::kLocalMachine);
    EXPECT_EQ(fresh.KeyExists("SOFTWARE\\Classes\\.ioc"), !per_user);
    EXPECT_EQ(fresh.GetValue("SOFTWARE\\Uninstall\\Tarvenix", "Size", &err),
              per_user ? std::nullopt : std::optional(RegistryValue::Dword(730281)));
    EXPECT_FALSE(fresh.KeyExists("SOFTWARE\\Never")) << "its pack is not installed";
    EXPECT_FALSE(fresh.KeyExists("SOFTWARE\\Odd")) << "its condition cannot be decided";
    fresh.SetRoot(Root::kCurrentUser);
    EXPECT_EQ(fresh.GetValue("SOFTWARE\\App Paths\\Tarvenix.exe", "Path", &err),
              per_user ? std::optional(RegistryValue::String("C:\\Program Files\\Tarvenix"))
                       : std::nullopt);
    // The name is settled in both turns, even when the group whose key path uses it is not
    // written.
    EXPECT_EQ(data.variables.Get("UNINSTALL_NAME"), "Tarvenix");
    EXPECT_EQ(fresh.GetUninstallName(), "Tarvenix");
  }
}

TEST_F(RegistryInstallerListenerTest, RecordsCreatedKeysAndValuesForTheUninstaller) {
  // "SOFTWARE" exists before; "SOFTWARE\Shared" holds an earlier value that
  // the definitions ask to keep.
  registry.SetRoot(Root::kCurrentUser);
  // This also creates the keys "SOFTWARE" and "SOFTWARE\Shared" under HKCU, which is why neither
  // appears as created below.
  ASSERT_TRUE(registry.SetValue("SOFTWARE\\Shared", "Kept", RegistryValue::String("old"), &err));
  registry.SetRoot(Root::kLocalMachine);
  RegistryInstallerListener listener(context, Conditions(true));
  ASSERT_TRUE(listener.Initialise(&err)) << err;
  ASSERT_TRUE(listener.AfterPacks(installed, nullptr, &err)) << err;
  // The order counts: a parent key comes before its child, and a key before the value set in it.
  // The overwritten "Kept" value leaves no record at all.
  EXPECT_THAT(
      data.uninstall.RegistryChanges(),
      ElementsAre(RegistryChange{Kind::kKeyCreated, Root::kCurrentUser, "SOFTWARE\\App Paths", ""},
                  RegistryChange{Kind::kKeyCreated, Root::kCurrentUser,
                                 "SOFTWARE\\App Paths\\Tarvenix.exe", ""},
                  RegistryChange{Kind::kValueSet, Root::kCurrentUser,
                                 "SOFTWARE\\App Paths\\Tarvenix.exe", "Path"}));
  registry.SetRoot(Root::kCurrentUser);
  EXPECT_EQ(registry.GetValue("SOFTWARE\\Shared", "Kept", &err), RegistryValue::String("new"));
}

TEST_F(RegistryInstallerListenerTest, AnUninstallNameGivenBeforeIsKept) {
  // The name comes from the variable in one turn and from the handler in the other. Both turns
  // share one registry, but the names differ, so a key left by the first cannot pass for the
  // second's.
  for (bool variable : {false, true}) {
    SCOPED_TRACE(variable);
    data.variables.Unset("UNINSTALL_NAME");
    // Clears the name that the turn before may have left in the handler.
    registry.SetUninstallName("");
    if (variable) {
      data.variables.Set("UNINSTALL_NAME", "Tarvenix(1)");
    } else {
      registry.SetUninstallName("Tarvenix(2)");
    }
    // False, because the key path with $UNINSTALL_NAME belongs to Core_LM, whose group needs the
    // negated condition.
    RegistryInstallerListener listener(context, Conditions(false));
    ASSERT_TRUE(listener.Initialise(&err)) << err;
    ASSERT_TRUE(listener.AfterPacks(installed, nullptr, &err)) << err;
    const std::string name = variable ? "Tarvenix(1)" : "Tarvenix(2)";
    registry.SetRoot(Root::kLocalMachine);
    EXPECT_TRUE(registry.KeyExists("SOFTWARE\\Uninstall\\" + name));
    EXPECT_EQ(data.variables.Get("UNINSTALL_NAME"), name);
  }
}

TEST_F(RegistryInstallerListenerTest, NothingHappensWithoutARegistryOrDefinitions) {
  context.registry = nullptr;
  RegistryInstallerListener without_registry(context, Conditions(false));
  ASSERT_TRUE(without_registry.Initialise(&err)) << err;
  EXPECT_TRUE(without_registry.AfterPacks(installed, nullptr, &err)) << err;
  EXPECT_THAT(data.uninstall.RegistryChanges(), IsEmpty());

  // This also puts the fixture's registry back into the context, so the second half tests missing
  // definitions alone.
  UseSpec("");
  RegistryInstallerListener without_spec(context, Conditions(false));
  ASSERT_TRUE(without_spec.Initialise(&err)) << err;
  EXPECT_TRUE(without_spec.AfterPacks(installed, nullptr, &err)) << err;
  registry.SetRoot(Root::kLocalMachine);
  EXPECT_FALSE(registry.KeyExists("SOFTWARE"));
}

TEST_F(RegistryInstallerListenerTest, MalformedDefinitionsFailTheStart) {
  // Broken in two ways, an unknown root and an unclosed outer element; the check asks only that
  // the message names the definitions file.
  UseSpec("<registry><pack name=\"a\"><value keypath=\"K\" root=\"HKXX\" string=\"s\"/></pack>");
  RegistryInstallerListener listener(context, Conditions(false));
  EXPECT_FALSE(listener.Initialise(&err));
  EXPECT_THAT(err, HasSubstr("RegistrySpec.xml"));
}

// A handler that refuses every write, as a registry without the rights does.
class RefusingRegistry : public InMemoryRegistryHandler {
 public:
  // Only the writing of values is overridden; the rest behaves as in the base class.
  bool SetValue(const std::string&, const std::string&, const RegistryValue&,
                std::string* err) override {
    *err = "access denied";
    return false;
  }
};

TEST_F(RegistryInstallerListenerTest, AValueThatCannotBeWrittenFailsTheInstallation) {
  RefusingRegistry refusing;
  context.registry = &refusing;
  RegistryInstallerListener listener(context, Conditions(false));
  ASSERT_TRUE(listener.Initialise(&err)) << err;
  EXPECT_FALSE(listener.AfterPacks(installed, nullptr, &err));
  // The empty quotes stand for the key's unnamed value, the first one of Core_LM.
  EXPECT_EQ(err,
            "RegistrySpec.xml: cannot set HKLM\\SOFTWARE\\Classes\\.ioc value '': access denied");
  // The very first write was refused, so there is nothing for an uninstaller to take back.
  EXPECT_THAT(data.uninstall.RegistryChanges(), IsEmpty());
}

}  // namespace
}  // namespace tarvenix
