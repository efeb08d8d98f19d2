/*
 * Drives the notice through the listener that the runtime registrations make. The fixture writes a
 * small uninstaller archive and fills one context; Uninstall then sets the system properties,
 * makes the listener by its class name and runs AfterDelete. One test records what reaches the
 * library, one lets the load fail, and the last uses DynamicNotifyLibrary without the fixture.
 */
#include "runtime/association_notice.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "archive/zip_test_support.h"
#include "common/test_support.h"
#include "runtime/dynamic_notify_library.h"
#include "runtime/runtime_registrations.h"
#include "runtime/runtime_test_support.h"

namespace tarvenix {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class RecordingLibrary : public NativeNotifyLibrary {
 public:
  std::vector<std::string> loaded;  // the bytes of each library loaded
  int notices = 0;
  bool Load(const std::string& path, std::string*) override {
    // Keeps the bytes rather than the path, so a test can compare them with the archive's entry.
    loaded.push_back(test::ReadFile(path));
    return true;
  }
  bool Notify(std::string*) override {
    ++notices;
    return true;
  }
};

// The uninstallation listener as the uninstaller makes it from its list,
// run over an uninstaller archive that carries the notice library.
class AssociationNoticeTest : public ::testing::Test {
 protected:
  // The context points at the fixture's own members, so what a test changes in them later is what
  // the listener sees.
  void SetUp() override {
    test::WriteArchiveFile(dir.Path("uninstaller.jar"), "",
                           {{"resources/notify32.dll", "MZ library"}, {"install.log", "x\n"}});
    context.archive_path = dir.Path("uninstaller.jar");
    log.install_path = dir.Path("inst");
    context.log = &log;
    context.properties = &properties;
    context.logger = &logger;
    context.prompt = &prompt;
    context.housekeeper = &housekeeper;
    context.exit = &exit;
    context.ui = &ui;
    logger.AddSink(LogLevel::kFinest,
                   [this](LogLevel, const std::string& line) { lines.push_back(line); });
  }

  // AfterDelete of the listener the registrations make, on `os_name`/`os_arch`.
  void Uninstall(const std::string& os_name, const std::string& os_arch,
                 std::shared_ptr<NativeNotifyLibrary> library) {
    // Assigned in place, so the pointer SetUp stored in the context stays valid.
    properties = SystemProperties({{"os.name", os_name}, {"os.arch", os_arch}});
    UninstallerListenerFactory factory;
    RegisterRuntimeUninstallerListeners(&factory, {}, std::move(library));
    std::unique_ptr<UninstallerListener> listener =
        factory.Make(kUninstallCheckerClassName, context);
    // A failed ASSERT only leaves this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(listener);
    std::vector<std::string> files;
    std::string err;
    ASSERT_TRUE(listener->AfterDelete(files, nullptr, &err)) << err;
  }

  test::TempDir dir;
  InstallLog log;
  SystemProperties properties;
  Logger logger;
  std::vector<std::string> lines;
  test::RecordingPrompt prompt;
  Housekeeper housekeeper;
  ExitRequest exit;
  InlineUninstallerUi ui;
  UninstallerContext context;
};

TEST_F(AssociationNoticeTest, ThirtyTwoBitWindowsTellsTheShellThroughTheArchivesLibrary) {
  const struct {
    const char* os_name;
    const char* os_arch;
    int notices;
  } cases[] = {{"Windows 10", "x86", 1}, {"Windows 10", "amd64", 0}, {"Linux", "x86", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.os_name) + " " + c.os_arch);
    auto library = std::make_shared<RecordingLibrary>();
    ASSERT_NO_FATAL_FAILURE(Uninstall(c.os_name, c.os_arch, library));
    EXPECT_EQ(library->notices, c.notices);
    // One load goes with each notice. With notices at 0 the expected vector is empty, so the
    // library must not even be loaded.
    EXPECT_EQ(library->loaded,
              std::vector<std::string>(static_cast<size_t>(c.notices), "MZ library"));
  }
}

TEST_F(AssociationNoticeTest, OnThisSystemTheWindowsLibraryDoesNotLoadAndTheUninstallationGoesOn) {
  ::mkdir(dir.Path("tmp").c_str(), 0700);
  // Gives the library's copy a directory of its own, so the emptiness check at the end counts
  // nothing else.
  test::ScopedEnv tmpdir("TMPDIR", dir.Path("tmp"));
  // The load is expected to fail here, yet Uninstall still asserts that AfterDelete succeeds.
  ASSERT_NO_FATAL_FAILURE(Uninstall("Windows XP", "x86", nullptr));
  bool warned = false, passed_over = false;
  // Each flag stays set once a line matches, so the two messages may come in either order and
  // among others.
  for (const std::string& line : lines) {
    warned = warned || line.starts_with("WARNING: Can't load notify library");
    passed_over = passed_over || line.find("Ticket 215944 --- ") != std::string::npos;
  }
  EXPECT_TRUE(warned) << ::testing::PrintToString(lines);
  EXPECT_TRUE(passed_over) << ::testing::PrintToString(lines);
  // Runs by hand what removes the copy at the uninstaller's exit; the check below depends on it.
  housekeeper.RunCleanups();
  EXPECT_TRUE(test::Entries(dir.Path("tmp")).empty()) << "the copy goes at exit";
}

TEST(DynamicNotifyLibraryTest, TheLoadersReasonsAreTheErrors) {
  test::TempDir dir;
  test::WriteFile(dir.Path("notify1.dll"), "MZ\x90\x00 not a library of this system");
  // One object serves all the steps, so a failed Load must not keep a later one from working.
  DynamicNotifyLibrary library;
  std::string err;
  EXPECT_FALSE(library.Load(dir.Path("notify1.dll"), &err));
  EXPECT_THAT(err, HasSubstr("notify1.dll"));
  EXPECT_FALSE(library.Notify(&err));
  EXPECT_EQ(err, "the notify library is not loaded");
  // A library of this system without the notice function.
  ASSERT_TRUE(library.Load("libm.so.6", &err)) << err;
  // Loading succeeded this time, so the error comes from Notify and must name both the library and
  // the function.
  EXPECT_FALSE(library.Notify(&err));
  EXPECT_THAT(err, StartsWith("libm.so.6: "));
  EXPECT_THAT(err, HasSubstr(DynamicNotifyLibrary::kNotifyFunctionName));
}

}  // namespace
}  // namespace tarvenix
