// Installations that do not complete, run as users meet them: a damaged
// installer file, a program of the payload that fails, a stop by signal and
// the runtime killed under the engine. Each must leave the machine as it
// found it: no installation directory, no menu entry, no plug-in marker, no
// success line, status 4; and an engine whose runtime is gone must not stay
// behind, nor its private directory.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/test_support.h"
#include "framework/unpack/installer_fixture_test_support.h"
#include "tests/answer_files.h"
#include "tests/console_dialogue.h"
#include "tests/engine_command.h"
#include "tests/installed_tree.h"
#include "tests/installer_user.h"

namespace tarvenix::e2e {
namespace {

using test::Exists;

namespace fs = std::filesystem;
using test::ProcessResult;

std::string MarkerPath(const InstallerUser& user) {
  return user.home() + "/.tarvenix-bridge/installed";
}

// What is below the user's home directory, the preferences (which stay as
// the pages wrote them) left out.
std::set<std::string> HomeTree(const InstallerUser& user) {
  std::set<std::string> paths;
  for (auto it = fs::recursive_directory_iterator(user.home());
       it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = fs::relative(it->path(), user.home()).string();
    if (relative != ".java" && !relative.starts_with(".java/")) paths.insert(relative);
  }
  return paths;
}

// Nothing of the installation anywhere: not the directory, not its menu
// entry, not the plug-in's marker, nor any directory made for them in the
// home directory, which is as `home_before` had it.
void ExpectNothingInstalled(const InstallerUser& user, const std::string& dir,
                            const std::set<std::string>& home_before = {}) {
  EXPECT_FALSE(Exists(dir)) << dir;
  EXPECT_FALSE(Exists(user.MenuEntryPath()));
  EXPECT_FALSE(Exists(MarkerPath(user)));
  EXPECT_EQ(HomeTree(user), home_before);
}

// No line that tells of a success: of the installation, and when the
// unpacking itself failed, of the unpacking.
void ExpectNoSuccessLine(const std::string& output, bool unpacking_failed = true) {
  std::vector<std::string> lines = {"Installation was successful", "application installed on",
                                    "[ Unattended installation finished ]",
                                    "[ Console installation finished ]"};
  if (unpacking_failed) lines.push_back("[ Unpacking finished ]");
  for (const std::string& line : lines) {
    EXPECT_EQ(output.find(line), std::string::npos) << line << "\n" << output;
  }
}

// A copy of the installer file beside the delivered runtime, its pack
// `pack` damaged.
std::string DamagedInstaller(const InstallerUser& user, const std::string& pack) {
  const std::string dir = user.Scratch("damaged");
  fs::create_directories(dir);
  const std::string copy = dir + "/Tarvenix-6.18.1-installer";
  fs::copy_file(test::DistPath("Tarvenix-6.18.1-installer"), copy);
  fs::permissions(copy, fs::perms::owner_all);
  fs::create_directory_symlink(test::DistPath("jre"), dir + "/jre");
  std::string err;
  EXPECT_TRUE(test::FlipCompressedByte(copy, "resources/packs/pack-" + pack, 200, &err)) << err;
  return copy;
}

// Unattended installations that fail once unpacking has begun, each after
// the plug-in's self-installation (an earlier pack) has left its marker.
TEST(InstallationRollbackTest, AFailureAfterUnpackingBeganLeavesNothingInstalled) {
  struct Case {
    const char* name;
    const char* damaged_pack;     // that pack of a copy of the installer damaged
    bool menu_directory_taken;    // the menu entry's program fails
    bool without_finish_element;  // the answer file stops short
  };
  const Case cases[] = {
      {"a damaged pack", "Additional specific utilities", false, false},
      {"a failing program", nullptr, true, false},
      {"a missing answer-file element", nullptr, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallerUser user;
    const std::string dir = user.Scratch("Tarvenix");
    const std::string answers = user.Scratch("answers.xml");
    std::string text = FullAnswerFile(dir);
    if (c.without_finish_element) {
      const std::string finish = "  <com.bv.lumivane.install.QXFinishPanel id=\"finish.panel\"/>\n";
      ASSERT_NE(text.find(finish), std::string::npos);
      text.erase(text.find(finish), finish.size());
    }
    test::WriteFile(answers, text);
    const std::string applications = user.home() + "/.local/share/applications";
    if (c.menu_directory_taken) test::WriteFile(applications, "not a directory");
    const std::set<std::string> home_before = HomeTree(user);

    ProcessResult r = c.damaged_pack ? user.Run({DamagedInstaller(user, c.damaged_pack), answers})
                                     : user.RunInstaller({answers});
    EXPECT_EQ(r.exit_code, 4) << Describe(r);
    EXPECT_NE(r.err.find("did not complete"), std::string::npos) << Describe(r);
    ExpectNoSuccessLine(r.out + r.err, !c.without_finish_element);
    ExpectNothingInstalled(user, dir, home_before);
    if (c.menu_directory_taken) EXPECT_EQ(test::ReadFile(applications), "not a directory");
  }
}

// The engine process of `user`'s installer (its hand-over names the user's
// home), 0 when none runs.
pid_t FindEngine(const InstallerUser& user) {
  for (const fs::directory_entry& proc : fs::directory_iterator("/proc")) {
    const std::string name = proc.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(proc.path() / "cmdline", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string cmdline = text.str();
    const std::string argv0 = cmdline.substr(0, cmdline.find('\0'));
    if (argv0.ends_with("/tarvenix-engine") &&
        cmdline.find("user.home=" + user.home() + '\0') != std::string::npos) {
      return static_cast<pid_t>(std::stol(name));
    }
  }
  return 0;
}

pid_t ParentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  // "pid (comm) state ppid ...": comm may hold blanks, so read after ')'.
  std::istringstream rest(line.substr(line.rfind(')') + 1));
  char state;
  pid_t ppid = 0;
  rest >> state >> ppid;
  return ppid;
}

bool WaitUntilGone(pid_t pid) {
  for (int i = 0; i < 1200; ++i) {
    if (!Exists("/proc/" + std::to_string(pid))) return true;
    std::string state;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::getline(in, state);
    if (state.find(") Z") != std::string::npos) return true;  // ended, not reaped yet
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Kills the runtime under `engine` outright and expects the engine to end
// soon after, its private directory gone with it.
void KillRuntimeAndExpectTheEngineGone(pid_t engine) {
  const pid_t runtime = ParentOf(engine);
  char exe[4096] = {};
  ASSERT_GT(::readlink(("/proc/" + std::to_string(engine) + "/exe").c_str(), exe, sizeof exe - 1),
            0);
  // The bootstrap's private directory, which nobody else is left to remove.
  const std::string engine_dir = fs::path(exe).parent_path();
  ASSERT_TRUE(Exists(engine_dir));
  ASSERT_EQ(::kill(runtime, SIGKILL), 0);
  EXPECT_TRUE(WaitUntilGone(engine)) << "the engine outlived its runtime";
  EXPECT_FALSE(Exists(engine_dir)) << engine_dir;
}

// The console installer on a terminal whose session belongs to a shell that
// outlives the runtime: the runtime's end then hangs nobody up, so only the
// engine's own watch on its parent can stop it.
std::unique_ptr<PtySession> StartInstallerUnderShell(const InstallerUser& user, std::string* err) {
  PtySession::Options options;
  options.cwd = user.Scratch("");
  options.env = user.Env();
  return PtySession::Start(
      {"/bin/sh", "-c", "\"$0\" -console; sleep 600", test::DistPath("Tarvenix-6.18.1-installer")},
      options, err);
}

// The engine started on a terminal as the bootstrap starts it, for the
// installer file and runtime of build/dist, but without the runtime in
// between: its own exit status is the session's.
std::unique_ptr<PtySession> StartEngineOnTerminal(const InstallerUser& user,
                                                  const std::vector<std::string>& args,
                                                  std::string* err) {
  const std::vector<std::string> argv = EngineCommand(user, {}, args);
  PtySession::Options options;
  // Where the launcher would have changed to: the runtime is copied from there.
  options.cwd = test::DistPath("");
  options.env = user.Env();
  return PtySession::Start(argv, options, err);
}

// A console installation stopped at the question after unpacking, by a
// signal to the engine or by the end of its runtime.
TEST(InstallationRollbackTest, AStoppedInstallationIsTakenBack) {
  struct Case {
    const char* name;
    bool kill_runtime;  // through the runtime, killed; otherwise the engine alone, signalled
    int sig;
  };
  const Case cases[] = {
      {"SIGTERM to the engine", false, SIGTERM},
      {"SIGINT to the engine", false, SIGINT},
      {"SIGHUP to the engine", false, SIGHUP},
      {"the runtime killed", true, SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallerUser user;
    const std::string dir = user.Scratch("Console Tarvenix");
    std::string err;
    std::unique_ptr<PtySession> term = c.kill_runtime
                                           ? StartInstallerUnderShell(user, &err)
                                           : StartEngineOnTerminal(user, {"-console"}, &err);
    ASSERT_TRUE(term) << err;
    ASSERT_TRUE(AnswerDialogue(*term, ConsolePagesThroughTarget(dir), &err)) << err;
    ASSERT_TRUE(term->Expect("Generate an automatic installation script")) << term->transcript();
    // Unpacking is over: everything is in place but the uninstaller.
    ASSERT_TRUE(Exists(dir + "/Tarvenix"));
    ASSERT_TRUE(Exists(MarkerPath(user)));
    ASSERT_TRUE(Exists(user.MenuEntryPath()));

    const pid_t engine = FindEngine(user);
    ASSERT_NE(engine, 0) << "no engine running";
    if (c.kill_runtime) {
      KillRuntimeAndExpectTheEngineGone(engine);
    } else {
      ASSERT_EQ(::kill(engine, c.sig), 0);
      EXPECT_EQ(term->Wait(), 4) << term->transcript();
      EXPECT_TRUE(term->transcript().find("did not complete") != std::string::npos)
          << term->transcript();
    }
    ExpectNoSuccessLine(term->transcript().substr(term->transcript().find("Generate")));
    ExpectNothingInstalled(user, dir);
  }
}

// Killed before anything was written, the engine ends at once: nothing to
// take back, but neither the lock file nor its own directory may stay.
TEST(InstallationRollbackTest, AnEngineWhoseRuntimeIsKilledBeforeUnpackingCleansUp) {
  InstallerUser user;
  std::string err;
  std::unique_ptr<PtySession> term = StartInstallerUnderShell(user, &err);
  ASSERT_TRUE(term) << err;
  ASSERT_TRUE(term->Expect("Press 1 to continue, 2 to quit, 3 to redisplay")) << term->transcript();
  const pid_t engine = FindEngine(user);
  ASSERT_NE(engine, 0) << "no engine running";
  ASSERT_TRUE(Exists(user.tmp() + "/iz-Tarvenix.tmp"));
  KillRuntimeAndExpectTheEngineGone(engine);
  EXPECT_FALSE(Exists(user.tmp() + "/iz-Tarvenix.tmp"));
}

}  // namespace
}  // namespace tarvenix::e2e
