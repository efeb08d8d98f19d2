/*
 * Runs the unpack step on a two-pack installer written to a temporary directory and checks what
 * the user is told, what reaches the disk and how the run ends. Both tests build a StepRun, whose
 * context ties the step to a scripted prompt, an exit request and the opened session. One goes
 * through the console page and expects success; the other calls the step directly on a damaged
 * pack.
 */
#include "framework/unpack_step.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "framework/real_process_runner.h"
#include "framework/scripted_console.h"
#include "framework/testing_installer_fixture.h"
#include "framework/unpacker_test_support.h"

namespace tarvenix {
namespace {

using ::testing::ElementsAre;

testing::FixtureFile File(const std::string& target, const std::string& data) {
  testing::FixtureFile file;
  file.target = target;
  file.data = data;
  return file;
}

// The hidden pack still counts in the progress total, but its name is left blank: the success test
// expects "(2/2)" with nothing before it.
testing::FixtureInstaller TwoPacks() {
  testing::FixtureInstaller installer;
  testing::FixturePack core;
  core.name = "Core";
  core.files = {File("Tarvenix", "launcher bytes")};
  testing::FixturePack hidden;
  hidden.name = "desktopfile";
  hidden.hidden = true;
  hidden.files = {File("share/x.desktop", "[Desktop Entry]\n")};
  installer.packs = {core, hidden};
  installer.langpack = testing::ReadFile(testing::SourcePath("resources/langpacks/eng.xml"));
  return installer;
}

// The context points at members of this same object and into its session, so a StepRun must stay
// where it was built. The directory is declared first and so destroyed last, after the session
// opened on the archive inside it.
struct StepRun {
  testing::TempDir dir;
  std::unique_ptr<testing::FixtureSession> session;
  Logger logger;
  ExitRequest exit;
  testing::ScriptedPrompt prompt;
  RealProcessRunner runner;
  InstallerContext context;

  explicit StepRun(const testing::FixtureInstaller& installer) {
    std::string err;
    EXPECT_TRUE(testing::WriteFixtureInstaller(installer, dir.Path("i.jar"), &err)) << err;
    session = testing::FixtureSession::Open(dir.Path("i.jar"), dir.Path("inst"), &err);
    EXPECT_TRUE(session) << err;
    context.data = &session->data();
    context.logger = &logger;
    context.exit = &exit;
    context.prompt = &prompt;
    context.runner = &runner;
  }
};

TEST(UnpackStepTest, TheConsoleFormTellsEachPack) {
  StepRun run(TwoPacks());
  ASSERT_TRUE(run.session);
  // The key is the panel's class name plus ".headline", and $APP_NAME in the text comes out as
  // "Tarvenix" in the first output line.
  run.session->data().messages.Set("com.bv.lumivane.install.QXInstallPanel.headline",
                                   "$APP_NAME Package installation");
  PanelRecord panel;
  panel.class_name = "com.bv.lumivane.install.QXInstallPanel";
  panel.panel_id = "install.panel";
  UnpackConsolePanel page(run.context, panel);
  ScriptedConsole console;
  EXPECT_TRUE(page.Run(run.session->data(), console));
  EXPECT_THAT(console.OutputLines(),
              ElementsAre("Tarvenix Package installation", "[ Starting to unpack ]",
                          "[ Processing package: Core (1/2) ]", "[ Processing package:  (2/2) ]",
                          "[ Unpacking finished ]"));
  EXPECT_EQ(testing::ReadFile(run.dir.Path("inst/Tarvenix")), "launcher bytes");
  EXPECT_TRUE(run.session->data().install_success);
  EXPECT_FALSE(run.exit.status());
}

TEST(UnpackStepTest, AFailedUnpackingIsToldAndEndsWithStatus4) {
  testing::FixtureInstaller installer = TwoPacks();
  // The stream holds 5 bytes where the file needs 14.
  installer.packs[0].stream_override = "short";  // less than its file
  StepRun run(installer);
  ASSERT_TRUE(run.session);
  std::vector<std::string> lines;
  EXPECT_FALSE(RunUnpackStep(run.context, [&](const std::string& l) { lines.push_back(l); }));
  EXPECT_EQ(run.exit.status(), 4);
  ASSERT_EQ(run.prompt.messages.size(), 1u);
  EXPECT_EQ(run.prompt.messages[0].title, "Error");
  // Only the start is compared, so the detail after the line break may vary.
  EXPECT_THAT(run.prompt.messages[0].message, ::testing::StartsWith("An error occured\n"));
  EXPECT_EQ(lines.front(), "[ Starting to unpack ]");
  EXPECT_FALSE(run.session->data().install_success);
}

}  // namespace
}  // namespace tarvenix
