// The uninstaller through the real chain: the built installer lays out an
// installation unattended, then Uninstaller/uninstall.sh runs the uninstaller
// archive on a copy of the installed runtime.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/file_util.h"
#include "common/test_support.h"
#include "common/tree_removal.h"
#include "framework/console/scripted_console.h"
#include "framework/uninstall/uninstaller_run.h"
#include "runtime/runtime_registrations.h"
#include "tests/answer_files.h"
#include "tests/running_product.h"

namespace tarvenix {
namespace {

using test::DistPath;
using test::ProcessOptions;
using test::ProcessResult;
using test::RunProcess;
using test::TempDir;
using test::WriteFile;
using ::testing::HasSubstr;
using ::testing::Not;

// Starts with a slash because it is appended directly to the home directory.
constexpr char kMenuEntry[] = "/.local/share/applications/com-bv-lumivane-maingui-Tarvenix.desktop";
constexpr char kRunningText[] =
    "Tarvenix is running, please close all instances before uninstalling";

// Gives each test its own home and temporary directory below tmp, so that nothing touches the
// account running the tests. Install has to come first: it creates the scripts that Uninstall
// starts and fills install_log, which Logged searches.
class UninstallChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = tmp.Path("home");
    temp = tmp.Path("tmp");
    // This file and the preferences below are planted so that a test can show that uninstalling
    // leaves them alone. The .keep file is there only so that the directory named by TMPDIR
    // exists.
    WriteFile(home + "/.profile", "export Tarvenix_PATH=somewhere\n");
    WriteFile(home + "/.java/.userPrefs/com/bv/library/analyticscore/prefs.xml", "<map/>");
    WriteFile(temp + "/.keep", "");
  }

  ProcessOptions Env() const {
    ProcessOptions o;
    o.env["HOME"] = home;
    o.env["TMPDIR"] = temp;
    // A Java runtime can take its home from the account database instead of HOME, so the property
    // is set as well.
    o.env["JAVA_TOOL_OPTIONS"] = "-Duser.home=" + home;
    o.timeout_seconds = 600;
    return o;
  }

  // Every page, the directory given on the path page.
  void Install(const std::string& dir) {
    WriteFile(tmp.Path("answers.xml"), e2e::FullAnswerFile(dir));
    ProcessResult r =
        RunProcess({DistPath("Tarvenix-6.18.1-installer"), tmp.Path("answers.xml")}, Env());
    // A fatal assertion leaves only this helper, not the test, which is why callers wrap Install
    // in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    ASSERT_TRUE(PathExists(dir + "/Uninstaller/uninstall.sh")) << r.out << r.err;
    ASSERT_TRUE(PathExists(dir + "/Uninstaller/uninstaller.jar"));
    // The log sits inside the archive that uninstalling deletes, so it is read out now and kept
    // for later checks.
    ProcessResult log =
        RunProcess({"unzip", "-p", dir + "/Uninstaller/uninstaller.jar", "install.log"});
    install_log = log.out;
  }

  // Leaving out input passes nullopt, which is distinct from an empty string.
  ProcessResult Uninstall(const std::string& dir, std::vector<std::string> args,
                          std::optional<std::string> input = std::nullopt) {
    std::vector<std::string> argv = {dir + "/Uninstaller/uninstall.sh"};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessOptions o = Env();
    o.input = std::move(input);
    return RunProcess(argv, o);
  }

  // Matches a whole line by requiring a newline on both sides, so /a/b is not found in a line
  // /a/b.txt. The log's first line has no newline before it and can never match.
  bool Logged(const std::string& path) const {
    return install_log.find("\n" + path + "\n") != std::string::npos;
  }

  TempDir tmp;
  std::string home, temp, install_log;
};

TEST_F(UninstallChainTest, RemovesTheInstallationAndWhatItRegistered) {
  struct Case {
    const char* label;
    std::string sub;      // below $HOME/Brevalon
    bool other_in_maker;  // something else in $HOME/Brevalon
    bool config;          // $HOME/.tarvenix present
    std::string input;    // to the configuration question
    bool config_kept;
  } cases[] = {
      {"empty maker directory, no configuration", "Halvoria/Tarvenix", false, false, "", false},
      {"maker directory kept, Enter keeps configuration", "Halvoria/Tarvenix", true, true, "\n",
       true},
      {"No keeps configuration", "Halvoria/Tar venix dir", false, true, "n\n", true},
      {"Yes removes configuration, blanks in the path", "Hal voria/Tar venix", false, true, "y\n",
       false},
  };
  // All cases share the fixture's one home, so each starts with a new installation and ends by
  // clearing what it may have left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string maker = home + "/Brevalon";
    std::string dir = maker + "/" + c.sub;
    // The directory between maker and installation: for Halvoria/Tarvenix it is Brevalon/Halvoria.
    // It holds nothing else, so it has to disappear along with the installation.
    std::string middle = dir.substr(0, dir.rfind('/'));
    ASSERT_NO_FATAL_FAILURE(Install(dir));
    if (c.other_in_maker) WriteFile(maker + "/Other/keep.txt", "keep");
    if (c.config) WriteFile(home + "/.tarvenix/proxy.properties", "proxy=1");
    // A link inside the installation to a directory of the user's.
    WriteFile(tmp.Path("mine/data.txt"), "mine");
    // Removal must delete the link itself and not follow it; data.txt is read again afterwards to
    // prove that.
    ASSERT_EQ(::symlink(tmp.Path("mine").c_str(), (dir + "/plugins/mine").c_str()), 0);
    // The unattended installation made both entries and logged the menu's.
    ASSERT_TRUE(Logged(home + kMenuEntry)) << install_log;
    ASSERT_TRUE(PathExists(home + kMenuEntry));
    ASSERT_TRUE(PathExists(dir + "/Uninstaller/startuninstall.desktop"));

    ProcessResult r = Uninstall(dir, {"-f"}, c.input);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("Uninstallation finished."));
    EXPECT_THAT(r.out, Not(HasSubstr("Could not be deleted")));
    EXPECT_THAT(r.out, Not(HasSubstr("Not deleted")));
    EXPECT_FALSE(PathExists(dir)) << r.out;
    EXPECT_FALSE(PathExists(middle));
    // Only Other/keep.txt can hold the maker directory; without it the directory must go as well.
    EXPECT_EQ(PathExists(maker), c.other_in_maker);
    EXPECT_EQ(test::ReadFile(tmp.Path("mine/data.txt")), "mine");
    EXPECT_FALSE(PathExists(home + kMenuEntry));
    // The question must appear exactly when the configuration directory exists, so the search
    // result is compared with the flag in both directions.
    EXPECT_EQ(r.out.find("Do you want to delete " + home + "/.tarvenix") != std::string::npos,
              c.config);
    if (c.config) EXPECT_EQ(PathExists(home + "/.tarvenix"), c.config_kept);
    EXPECT_EQ(test::ReadFile(home + "/.profile"), "export Tarvenix_PATH=somewhere\n");
    EXPECT_TRUE(PathExists(home + "/.java/.userPrefs/com/bv/library/analyticscore/prefs.xml"));

    // The runtime that ran is a copy in a "qxuninst-" directory, gone again
    // once the uninstaller has ended.
    size_t at = r.out.find("tmp_dir= ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // The marker "tmp_dir= " is nine characters long. With at = 100 and the newline at 140, the
    // path is the 31 characters from 109 on.
    std::string copy = r.out.substr(at + 9, r.out.find('\n', at) - at - 9);
    EXPECT_THAT(copy, HasSubstr(temp + "/qxuninst-"));
    EXPECT_FALSE(PathExists(copy));

    // Case two leaves Other/keep.txt and .tarvenix behind. If they stayed, case three would
    // wrongly find the maker directory kept.
    DeleteRecursively(maker);
    DeleteRecursively(home + "/.tarvenix");
    DeleteRecursively(home + "/.local");
  }
}

TEST_F(UninstallChainTest, AsksForConfirmationAndNeedsATerminalOrForce) {
  std::string dir = home + "/Brevalon/Tarvenix";
  ASSERT_NO_FATAL_FAILURE(Install(dir));
  // With neither -f nor a terminal there is nobody to ask, so the run has to fail rather than
  // assume consent.
  ProcessResult r = Uninstall(dir, {});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.err, HasSubstr("no terminal is attached"));
  r = Uninstall(dir, {"-x"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.err, HasSubstr("Unknown uninstaller argument: -x"));
  EXPECT_TRUE(PathExists(dir + "/plugins/filemanager.jar"));

  // The same archive in this process, as if on a terminal.
  HandOver hand_over;
  hand_over.mode = HandOver::Mode::kUninstall;
  hand_over.archive = dir + "/Uninstaller/uninstaller.jar";
  // The properties are filled in by hand because no runtime is started here; user.home names the
  // test's home, not that of the account running the tests.
  hand_over.properties = {{"os.name", "Linux"}, {"user.home", home}, {"file.separator", "/"}};
  // Each call replaces the arguments and creates a new console, so the returned output belongs to
  // one run only. The options hold just a pointer to the console, which therefore has to outlive
  // RunUninstaller.
  auto run = [&](std::vector<std::string> input, std::vector<std::string> args) {
    hand_over.user_args = std::move(args);
    ScriptedConsole console(std::move(input));
    UninstallerRunOptions options;
    options.console = &console;
    options.interactive = true;
    int status = RunUninstaller(
        hand_over,
        [](UninstallerContext&, UninstallerListenerFactory& listeners) {
          RegisterRuntimeUninstallerListeners(&listeners);
        },
        options);
    return std::make_pair(status, console.output());
  };
  // Three ways to decline: "n", an empty line, and no input at all. Each counts as a normal end
  // with status 0 and deletes nothing, so one installation serves all three.
  for (std::vector<std::string> declined : {std::vector<std::string>{"n"}, {""}, {}}) {
    auto [status, out] = run(declined, {"-c"});
    EXPECT_EQ(status, 0);
    EXPECT_THAT(out, HasSubstr("Uninstall the installation in " + dir + "?"));
    EXPECT_THAT(out, HasSubstr("Uninstallation cancelled; nothing was deleted."));
    EXPECT_TRUE(PathExists(dir + "/plugins/filemanager.jar"));
  }
  // Comes last because it really deletes the installation. Brevalon held nothing else, so it goes
  // too.
  auto [status, out] = run({"yes"}, {});
  EXPECT_EQ(status, 0);
  EXPECT_THAT(out, HasSubstr("Uninstallation finished."));
  EXPECT_FALSE(PathExists(dir));
  EXPECT_FALSE(PathExists(home + "/Brevalon"));
}

TEST_F(UninstallChainTest, RefusesWhileTheProductRuns) {
  std::string dir = home + "/Brevalon/Halvoria/Tar venix";
  ASSERT_NO_FATAL_FAILURE(Install(dir));
  RunningProduct product;
  // The product must be up before the uninstaller starts, or there would be nothing to refuse for.
  ASSERT_TRUE(product.Start(dir, home));
  ProcessResult r = Uninstall(dir, {"-f"});
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr(kRunningText));
  EXPECT_THAT(r.out, Not(HasSubstr("Uninstallation finished.")));
  // Nothing of what was logged has gone.
  size_t start = install_log.find('\n') + 1;
  while (start < install_log.size()) {
    size_t end = install_log.find('\n', start);
    std::string path = install_log.substr(start, end - start);
    // copy_jre.sh and setup_desktop_entry.sh delete themselves at installation.
    if (!path.ends_with(".sh") || path.ends_with("uninstall.sh")) {
      EXPECT_TRUE(PathExists(path)) << path;
    }
    start = end + 1;
  }
  EXPECT_FALSE(PathExists(dir + "/plugins/filemanager.jar1"));
}

// chattr +i makes a file that even root cannot delete.
class Immutable {
 public:
  // Remembers whether the attribute was really set, so that the destructor clears only what this
  // object changed.
  explicit Immutable(std::string path) : path_(std::move(path)) {
    ok_ = RunProcess({"chattr", "+i", path_}).exit_code == 0;
  }
  // Runs when the test body ends, before the fixture's tmp is destroyed; with the attribute still
  // set, the temporary tree could not be removed.
  ~Immutable() {
    if (ok_) RunProcess({"chattr", "-i", path_});
  }
  bool ok() const { return ok_; }

 private:
  std::string path_;
  bool ok_ = false;
};

TEST_F(UninstallChainTest, AFileThatCannotBeDeletedIsNotReportedAsLeftBehind) {
  std::string dir = home + "/Brevalon/Halvoria/Tarvenix";
  ASSERT_NO_FATAL_FAILURE(Install(dir));
  Immutable stuck(dir + "/plugins/clock.jar");
  // Setting the attribute takes privileges and a file system that supports it, so the test is
  // skipped where either is lacking.
  if (!stuck.ok()) GTEST_SKIP() << "chattr +i is not available here";
  ProcessResult r = Uninstall(dir, {"-f"});
  // One stuck file does not make the run fail: the status stays 0, the output never mentions
  // clock.jar, and filemanager.jar in the same directory is still removed.
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(PathExists(dir + "/plugins/clock.jar"));
  EXPECT_THAT(r.out, Not(HasSubstr("clock.jar")));
  EXPECT_THAT(r.out, Not(HasSubstr("Could not be deleted")));
  EXPECT_FALSE(PathExists(dir + "/plugins/filemanager.jar"));
}

}  // namespace
}  // namespace tarvenix
