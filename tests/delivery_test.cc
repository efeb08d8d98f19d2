// The installer file as it reaches users' machines: damaged on the way,
// stopped by a signal, run where the temporary directories are mounted
// noexec, and on a desktop that has none of the libraries the engine was
// built with. Everything runs through the launcher, the delivered runtime and
// the bootstrap.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "archive/zip_reader.h"
#include "common/test_support.h"
#include "tests/answer_files.h"
#include "tests/console_dialogue.h"
#include "tests/installer_user.h"
#include "tests/unloadable_libraries.h"

namespace tarvenix::e2e {
namespace {

using test::Entries;

namespace fs = std::filesystem;
using test::ErrLines;
using test::ProcessResult;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr char kInstaller[] = "Tarvenix-6.18.1-installer";
constexpr char kEngineEntry[] = "com/izforge/izpack/core/native/tarvenix-engine";

// A copy of the installer file in `dir`, beside the delivered runtime.
std::string CopyInstaller(const std::string& dir) {
  fs::create_directories(dir);
  std::string copy = dir + "/" + kInstaller;
  fs::copy_file(test::DistPath(kInstaller), copy);
  fs::create_directory_symlink(test::DistPath("jre"), dir + "/jre");
  return copy;
}

// Installs unattended into `dir` with the answer file the user writes.
std::vector<std::string> UnattendedArgv(const InstallerUser& user, const std::string& installer,
                                        const std::string& dir) {
  std::string answers = user.Scratch("answers.xml");
  test::WriteFile(answers, FullAnswerFile(dir));
  return {installer, answers};
}

TEST(DeliveryTest, ADamagedEngineInTheInstallerFileIsNotRun) {
  InstallerUser user;
  const std::string installer = CopyInstaller(user.Scratch("download"));
  {
    std::string err;
    std::optional<ZipReader> zip = ZipReader::Open(installer, &err);
    ASSERT_TRUE(zip) << err;
    const ZipEntry* entry = zip->Find(kEngineEntry);
    ASSERT_NE(entry, nullptr);
    std::fstream file(installer, std::ios::in | std::ios::out | std::ios::binary);
    const uint64_t header = zip->archive_start() + entry->local_header_offset;
    unsigned char fixed[30];
    file.seekg(static_cast<std::streamoff>(header));
    ASSERT_TRUE(file.read(reinterpret_cast<char*>(fixed), sizeof fixed));
    const uint64_t data = header + 30 + (fixed[26] | fixed[27] << 8) + (fixed[28] | fixed[29] << 8);
    // One byte in the middle of the engine, as a bad download would have it.
    const auto at = static_cast<std::streamoff>(data + entry->compressed_size / 2);
    file.seekg(at);
    char byte = 0;
    ASSERT_TRUE(file.get(byte));
    file.seekp(at);
    file.put(static_cast<char>(byte ^ 0x5a));
    ASSERT_TRUE(file.flush());
  }
  const std::string dir = user.Scratch("Tarvenix");
  ProcessResult r = user.Run(UnattendedArgv(user, installer, dir));
  EXPECT_EQ(r.exit_code, 1) << Describe(r);
  std::vector<std::string> err = ErrLines(r.err);
  ASSERT_EQ(err.size(), 1u) << Describe(r);
  EXPECT_THAT(err[0], StartsWith("The installer file is damaged: " + installer + ": "));
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_THAT(Entries(user.tmp()), IsEmpty()) << "temporary files left";
}

// The engine of the installer that `user` started: the process handed the
// user's home directory as its runtime's user.home.
pid_t FindEngine(const InstallerUser& user) {
  const std::string property = "user.home=" + user.home();
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream cmdline(e.path() / "cmdline");
    std::vector<std::string> argv;
    for (std::string arg; std::getline(cmdline, arg, '\0');) argv.push_back(arg);
    if (argv.empty() || !argv[0].ends_with("/tarvenix-engine")) continue;
    if (std::find(argv.begin(), argv.end(), property) != argv.end()) return std::stoi(name);
  }
  return -1;
}

pid_t ParentOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("PPid:")) return std::stoi(line.substr(5));
  }
  return -1;
}

// A SIGTERM to the runtime (a service manager stopping it, a user's kill)
// must end the engine too, even while it waits at a prompt for an answer that
// will never come, and leave no temporary files.
TEST(DeliveryTest, ASigtermToTheRuntimeEndsTheEngineWaitingAtAPrompt) {
  InstallerUser user;
  std::string err;
  std::unique_ptr<PtySession> term = user.StartInstallerOnTerminal({"-console"}, &err);
  ASSERT_TRUE(term) << err;
  ASSERT_TRUE(term->Expect("Press 1 to continue, 2 to quit, 3 to redisplay")) << term->transcript();
  const pid_t engine = FindEngine(user);
  ASSERT_GT(engine, 0) << "no engine under " << user.tmp();
  const pid_t runtime = ParentOf(engine);
  ASSERT_GT(runtime, 1);
  ASSERT_EQ(::kill(runtime, SIGTERM), 0);
  const int status = term->Wait(std::chrono::seconds(60));
  EXPECT_NE(status, -1) << "the installer did not end\n" << term->transcript();
  EXPECT_NE(status, 0);
  EXPECT_EQ(::kill(engine, 0), -1) << "the engine still runs";
  EXPECT_THAT(term->transcript(), ::testing::Not(HasSubstr("Installation was successful")));
  EXPECT_THAT(Entries(user.tmp()), IsEmpty()) << "temporary files left";
}

// Hardened machines mount /tmp noexec: the engine then runs from the next
// place that allows it, and when there is none the user learns what was tried.
TEST(DeliveryTest, NoexecTemporaryDirectoriesArePassedOver) {
  std::string why;
  ASSERT_TRUE(PrivateMountsAvailable(&why)) << why;
  struct Case {
    const char* label;
    bool cache_noexec;
  };
  const Case cases[] = {{"the cache directory allows it", false}, {"nothing allows it", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    InstallerUser user;
    const std::string java_tmp = user.Scratch("java-tmp");
    const std::string cache = user.home() + "/.cache";
    fs::create_directories(java_tmp);
    fs::create_directories(cache);
    PrivateMounts mounts;
    mounts.MountNoexec(user.tmp());
    mounts.MountNoexec(java_tmp);
    if (c.cache_noexec) mounts.MountNoexec(cache);
    const std::string dir = user.Scratch("Tarvenix");
    test::ProcessOptions options;
    options.cwd = user.Scratch("");
    options.env = user.Env({"-Djava.io.tmpdir=" + java_tmp});
    options.env["XDG_RUNTIME_DIR"] = std::nullopt;
    ProcessResult r = test::RunProcess(
        mounts.Command(UnattendedArgv(user, test::DistPath(kInstaller), dir)), options);
    if (!c.cache_noexec) {
      EXPECT_EQ(r.exit_code, 0) << Describe(r);
      EXPECT_TRUE(fs::exists(dir + "/Uninstaller/uninstaller.jar")) << Describe(r);
      EXPECT_THAT(Entries(cache), IsEmpty()) << "temporary files left";
      continue;
    }
    EXPECT_EQ(r.exit_code, 1) << Describe(r);
    std::vector<std::string> err = ErrLines(r.err);
    ASSERT_EQ(err.size(), 1u) << Describe(r);
    const std::string noexec = ": files there cannot be executed (mounted noexec?)";
    EXPECT_EQ(err[0], "Cannot run the engine of " + test::DistPath(kInstaller) +
                          ": no directory in which it can be executed; tried " + user.tmp() +
                          " (TMPDIR)" + noexec + "; " + java_tmp + " (java.io.tmpdir)" + noexec +
                          "; XDG_RUNTIME_DIR is not set; " + cache + " (~/.cache)" + noexec);
    EXPECT_FALSE(fs::exists(dir));
  }
}

// What the delivered runtime itself needs; an engine that needs more does not
// start on a desktop that lacks it.
const std::vector<std::string> kRuntimeLibraries = {
    "libc.so.", "libm.so.", "libstdc++.so.",  "libgcc_s.so.",
    "libz.so.", "ld-linux", "libpthread.so.", "libdl.so.",
};

TEST(DeliveryTest, TheEngineNeedsNoLibraryBeyondTheRuntimes) {
  ProcessResult r = test::RunProcess({"readelf", "--dynamic", TARVENIX_ENGINE});
  ASSERT_EQ(r.exit_code, 0) << Describe(r);
  std::vector<std::string> allowed = kRuntimeLibraries;
  // A sanitizer runtime linked as a shared library (GCC's way) belongs to the
  // test build only.
  if (TARVENIX_SANITIZED) allowed.insert(allowed.end(), {"libasan.so.", "libubsan.so."});
  std::vector<std::string> needed;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    size_t open = line.find("(NEEDED)");
    if (open == std::string::npos) continue;
    size_t from = line.find('[') + 1;
    needed.push_back(line.substr(from, line.find(']') - from));
  }
  EXPECT_THAT(needed, ::testing::Contains("libc.so.6"));
  for (const std::string& name : needed) {
    EXPECT_TRUE(std::any_of(allowed.begin(), allowed.end(),
                            [&](const std::string& a) { return name.starts_with(a); }))
        << TARVENIX_ENGINE << " needs " << name;
  }
}

// Console installation, unattended installation and uninstallation on a
// machine where no shared library can be loaded but the runtime's own and
// those of the system programs the installation runs (the shell, cp, lsof...).
TEST(DeliveryTest, InstallAndUninstallWhereOnlyTheRuntimesLibrariesLoad) {
  std::string why;
  ASSERT_TRUE(PrivateMountsAvailable(&why)) << why;
  std::vector<std::string> keep = kRuntimeLibraries;
  for (const char* program :
       {"/bin/sh", "/bin/bash", "/usr/bin/env", "/usr/bin/lsof", "/bin/chmod", "/bin/cp", "/bin/rm",
        "/bin/mkdir", "/bin/mktemp", "/usr/bin/dirname", "/usr/bin/desktop-file-install"}) {
    for (const std::string& name : LibrariesOf(program)) keep.push_back(name);
  }
  PrivateMounts mounts;
  const std::vector<std::string> unloadable = LoaderLibrariesExcept(keep);
  for (const std::string& library : unloadable) mounts.MakeUnloadable(library);
  // The test shows something only when the libraries the engine was built
  // with are among the unloadable ones.
  for (const char* name : {"libedit.so.", "libpugixml.so.", "libbsd.so.", "libmd.so."}) {
    EXPECT_TRUE(std::any_of(
        unloadable.begin(), unloadable.end(),
        [&](const std::string& f) { return fs::path(f).filename().string().starts_with(name); }))
        << name << " stays loadable";
  }

  InstallerUser user;
  const std::string console_dir = user.Scratch("Console Tarvenix");
  {
    PtySession::Options options;
    options.cwd = user.Scratch("");
    options.env = user.Env();
    std::string err;
    std::unique_ptr<PtySession> term =
        PtySession::Start(mounts.Command({test::DistPath(kInstaller), "-console"}), options, &err);
    ASSERT_TRUE(term) << err;
    ASSERT_TRUE(AnswerDialogue(
        *term, ConsoleInstallationSavingAnswers(console_dir, user.Scratch("saved.xml")), &err))
        << err;
    ASSERT_TRUE(term->Expect("Installation was successful")) << term->transcript();
    EXPECT_EQ(term->Wait(), 0) << term->transcript();
  }
  EXPECT_TRUE(fs::exists(console_dir + "/Uninstaller/uninstaller.jar"));

  const std::string dir = user.Scratch("Tarvenix");
  test::ProcessOptions options;
  options.cwd = user.Scratch("");
  options.env = user.Env();
  ProcessResult r = test::RunProcess(
      mounts.Command(UnattendedArgv(user, test::DistPath(kInstaller), dir)), options);
  ASSERT_EQ(r.exit_code, 0) << Describe(r);
  ASSERT_TRUE(fs::exists(dir + "/Uninstaller/uninstall.sh")) << Describe(r);

  r = test::RunProcess(mounts.Command({dir + "/Uninstaller/uninstall.sh", "-f"}), options);
  EXPECT_EQ(r.exit_code, 0) << Describe(r);
  EXPECT_THAT(r.out, HasSubstr("Uninstallation finished.")) << Describe(r);
  EXPECT_FALSE(fs::exists(dir + "/Uninstaller"));
}

}  // namespace
}  // namespace tarvenix::e2e
