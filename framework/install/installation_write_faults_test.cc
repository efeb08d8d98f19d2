#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "common/file_system.h"
#include "common/test_support.h"
#include "framework/base/dynamic_variables.h"
#include "framework/install/automated_installer.h"
#include "framework/install/installation_rollback.h"
#include "framework/install/page_sequence.h"
#include "framework/install/panel_registry.h"
#include "framework/install/unpack_step.h"
#include "framework/unpack/installer_fixture_test_support.h"
#include "framework/unpack/unpacker_test_support.h"

namespace tarvenix {
namespace {

namespace fs = std::filesystem;
using Op = FaultInjectingFileSystem::Op;

// Every path below `root` with its type, permission bits and, for a file,
// its size and a hash of its bytes (a failure message stays readable), links
// not followed.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> paths;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string relative = fs::relative(it->path(), root).string();
    struct stat st {};
    EXPECT_EQ(::lstat(it->path().c_str(), &st), 0) << it->path();
    std::string state = std::to_string(st.st_mode);
    if (S_ISREG(st.st_mode)) {
      const std::string bytes = test::ReadFile(it->path());
      state += " " + std::to_string(bytes.size()) + " bytes, hash " +
               std::to_string(std::hash<std::string>()(bytes));
    }
    paths[relative] = state;
  }
  return paths;
}

test::FixtureFile File(const std::string& target, const std::string& data) {
  test::FixtureFile file;
  file.target = target;
  file.data = data;
  return file;
}

// Two packs of small files in a few directory levels, so that every kind of
// write step occurs a handful of times.
test::FixtureInstaller SmallProduct() {
  test::FixtureInstaller installer;
  test::FixturePack core;
  core.name = "Core";
  core.files = {File("Tarvenix", "launcher bytes"), File("lib/core.jar", "jar bytes")};
  test::FixturePack docs;
  docs.name = "Docs";
  docs.files = {File("help/en/index.html", "<p>help</p>")};
  installer.packs = {core, docs};
  installer.langpack = test::ReadFile(test::SourcePath("resources/langpacks/eng.xml"));
  return installer;
}

constexpr char kInstallPanel[] = "x.InstallPanel";
constexpr char kAnswers[] =
    "<AutomatedInstallation><x.InstallPanel id=\"install\"/></AutomatedInstallation>";

struct Outcome {
  int status = -1;
  bool fault_hit = false;
  std::string told;  // everything the run told the user, one line each
};

// One unattended installation of `archive` into root/inst, its writes going
// through `fs`.
Outcome Install(const std::string& archive, const std::string& root, FileSystem& fs) {
  Outcome outcome;
  std::string err;
  std::unique_ptr<test::FixtureSession> session =
      test::FixtureSession::Open(archive, root + "/inst", &err);
  EXPECT_TRUE(session) << err;
  if (!session) return outcome;
  InstallData& data = session->data();
  PanelRecord page;
  page.class_name = kInstallPanel;
  page.panel_id = "install";
  data.panels = {page};
  data.messages.Set("AutomatedInstaller.start", "[ Unattended installation started ]");
  data.messages.Set("AutomatedInstaller.success", "[ Unattended installation finished ]");
  data.messages.Set("AutomatedInstaller.failed", "[ Unattended installation failed ]");

  Logger logger;
  ExitRequest exit;
  test::ScriptedPrompt prompt;
  InstallationRollback rollback;
  InstallerContext context;
  context.data = &data;
  context.logger = &logger;
  context.exit = &exit;
  context.prompt = &prompt;
  context.rollback = &rollback;
  context.temp_dir = root + "/tmp";
  context.fs = &fs;
  PanelRegistry registry;
  registry.RegisterAutomation(std::string(kInstallPanel) + "Automation",
                              [](InstallerContext& c, const PanelRecord&) {
                                return std::make_unique<UnpackPanelAutomation>(c);
                              });
  DynamicVariables dynamic({}, BuiltInConditions(data.properties));
  PageSequence sequence(context, dynamic, BuiltInConditions(data.properties));
  pugi::xml_document answers;
  EXPECT_TRUE(answers.load_string(kAnswers));
  AutomatedInstaller installer(
      context, registry, sequence, [](const std::string&) {},
      [&](const std::string& line) { outcome.told += line + "\n"; });
  outcome.status = installer.Run(answers, {});
  for (const auto& message : prompt.messages) outcome.told += message.message + "\n";
  return outcome;
}

// Every write step of a whole installation failing in turn, for each kind
// of call: the `after`-th call alone fails (for writes, the write after
// `after` bytes), so that a failure ignored anywhere shows as a run that
// ends as installed. A run the fault reached must not end so, must say which
// file failed, and must leave everything around the installation directory,
// and the directory itself, as it found them.
TEST(InstallationWriteFaultsTest, EveryFailingWriteStepFailsTheRunAndTouchesNothingElse) {
  struct Kind {
    const char* label;
    Op op;
    int error;
  };
  const Kind kinds[] = {
      {"open", Op::kOpen, EACCES},  {"write", Op::kWrite, ENOSPC},   {"fsync", Op::kFsync, EIO},
      {"rename", Op::kRename, EIO}, {"unlink", Op::kUnlink, EACCES}, {"mkdir", Op::kMkdir, EACCES},
  };
  test::TempDir dir;
  const std::string archive = dir.Path("installer.jar");
  std::string err;
  ASSERT_TRUE(test::WriteFixtureInstaller(SmallProduct(), archive, &err)) << err;

  for (const Kind& kind : kinds) {
    int runs_hit = 0;
    // Bytes are counted one by one at first, then in growing steps: a short
    // write anywhere is the same failure, and a run stays short.
    for (uint64_t after = 0;; after = kind.op == Op::kWrite && after >= 8 ? after * 2 : after + 1) {
      SCOPED_TRACE(std::string(kind.label) + " fails from call/byte " + std::to_string(after));
      test::TempDir scratch;
      const std::string root = scratch.path();
      fs::create_directories(root + "/tmp");
      fs::create_directories(root + "/inst/db");
      test::WriteFile(root + "/inst/db/mine.xml", "the user's own");
      test::WriteFile(root + "/beside-inst.txt", "sentinel", 0600);
      fs::create_directories(root + "/home/.config");
      test::WriteFile(root + "/home/.config/settings", "sentinel");
      const std::map<std::string, std::string> before = Snapshot(root);

      FaultInjectingFileSystem faulty(kind.op, after, kind.error,
                                      FaultInjectingFileSystem::Span::kOnce);
      const Outcome outcome = Install(archive, root, faulty);
      if (!faulty.failed()) {
        EXPECT_EQ(outcome.status, 0) << outcome.told;
        EXPECT_TRUE(fs::exists(root + "/inst/Uninstaller/uninstaller.jar"));
        break;
      }
      ++runs_hit;
      EXPECT_NE(outcome.status, 0) << "reported as installed after a failed " << kind.label;
      EXPECT_THAT(outcome.told, ::testing::HasSubstr(root + "/inst")) << "no file named";
      EXPECT_EQ(Snapshot(root), before);
      ASSERT_LT(after, 100000u) << "the run never got past the fault";
    }
    // Kinds the run does not use pass at once; every other kind was hit.
    if (kind.op != Op::kUnlink) EXPECT_GT(runs_hit, 0) << kind.label;
  }
}

}  // namespace
}  // namespace tarvenix
