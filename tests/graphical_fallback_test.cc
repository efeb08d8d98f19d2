// The graphical module as it travels and where it cannot run: what it needs
// of a machine, where the installer and the uninstaller carry it, the one line
// a user gets when there is no display or no toolkit, and the other modes on
// a desktop whose toolkit is missing: they never reach for it. Everything runs
// through the launcher, the delivered runtime and the bootstrap.

#include <signal.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "archive/zip_reader.h"
#include "common/test_support.h"
#include "framework/install/startup_archive_test_support.h"
#include "tests/answer_files.h"
#include "tests/console_dialogue.h"
#include "tests/installer_user.h"
#include "tests/unloadable_libraries.h"

namespace tarvenix::e2e {
namespace {

namespace fs = std::filesystem;
using test::Entries;
using test::ErrLines;
using test::Exists;
using test::ProcessResult;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

constexpr char kInstaller[] = "Tarvenix-6.18.1-installer";
constexpr char kModuleEntry[] = "com/izforge/izpack/core/native/tarvenix-graphical.so";
// A display name for runs that must never get as far as opening one: no
// server listens there.
constexpr char kSomeDisplay[] = ":9999";

bool StartsWithAny(const std::string& name, const std::vector<std::string>& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](const std::string& p) { return name.starts_with(p); });
}

// The NEEDED entries of an ELF file, as readelf lists them.
std::vector<std::string> NeededLibraries(const std::string& file) {
  ProcessResult r = test::RunProcess({"readelf", "--dynamic", file});
  EXPECT_EQ(r.exit_code, 0) << Describe(r);
  std::vector<std::string> needed;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("(NEEDED)") == std::string::npos) continue;
    size_t from = line.find('[') + 1;
    needed.push_back(line.substr(from, line.find(']') - from));
  }
  return needed;
}

// What the engine itself may need: the delivered runtime's own libraries.
const std::vector<std::string> kEngineLibraries = {
    "libc.so.", "libm.so.", "libstdc++.so.",  "libgcc_s.so.",
    "libz.so.", "ld-linux", "libpthread.so.", "libdl.so.",
};
// The GTK 3 family, which every GTK desktop has.
const std::vector<std::string> kGtkFamily = {
    "libgtk-3.so.",          "libgdk-3.so.",        "libgdk_pixbuf-2.0.so.", "libglib-2.0.so.",
    "libgobject-2.0.so.",    "libgio-2.0.so.",      "libgmodule-2.0.so.",    "libpango-1.0.so.",
    "libpangocairo-1.0.so.", "libpangoft2-1.0.so.", "libcairo.so.",          "libcairo-gobject.so.",
    "libatk-1.0.so.",        "libharfbuzz.so.",     "libfontconfig.so.",     "libfreetype.so.",
};
// The libraries that draw on a display: none of them may be needed by a run
// that shows no window.
const std::vector<std::string> kDisplayLibraries = {
    "libgtk-3.so.",          "libgdk-3.so.", "libgdk_pixbuf-2.0.so.", "libX11.so.",
    "libX11-xcb.so.",        "libxcb.so.",   "libwayland-client.so.", "libwayland-cursor.so.",
    "libwayland-egl.so.",    "libcairo.so.", "libpango-1.0.so.",      "libatk-1.0.so.",
    "libatk-bridge-2.0.so.", "libepoxy.so.",
};

// A machine with a display named in the environment whose toolkit cannot be
// loaded: every display library is an empty file.
void MakeTheToolkitUnloadable(PrivateMounts* mounts) {
  const std::vector<std::string> libraries = LoaderLibrariesNamed(kDisplayLibraries);
  for (const char* name : {"libgtk-3.so.", "libX11.so.", "libwayland-client.so."}) {
    EXPECT_TRUE(std::any_of(
        libraries.begin(), libraries.end(),
        [&](const std::string& f) { return fs::path(f).filename().string().starts_with(name); }))
        << name << " is not installed, so the test would show nothing";
  }
  for (const std::string& library : libraries) mounts->MakeUnloadable(library);
}

std::map<std::string, std::optional<std::string>> WithDisplay(
    std::map<std::string, std::optional<std::string>> env) {
  env["DISPLAY"] = kSomeDisplay;
  return env;
}

// The engine of the installer (or uninstaller) that `user` started: the
// process handed the user's home directory as its runtime's user.home.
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

std::string EngineDirectory(pid_t engine) {
  std::error_code ec;
  return fs::read_symlink("/proc/" + std::to_string(engine) + "/exe", ec).parent_path();
}

pid_t ParentOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("PPid:")) return std::stoi(line.substr(5));
  }
  return -1;
}

bool WaitUntilGone(pid_t pid) {
  for (int i = 0; i < 600; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.find(") Z") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// `archive` with the byte in the middle of entry `name`'s stored data flipped,
// as a bad download would have it.
void DamageEntry(const std::string& archive, const std::string& name) {
  std::string err;
  std::optional<ZipReader> zip = ZipReader::Open(archive, &err);
  ASSERT_TRUE(zip) << err;
  const ZipEntry* entry = zip->Find(name);
  ASSERT_NE(entry, nullptr) << name;
  std::fstream file(archive, std::ios::in | std::ios::out | std::ios::binary);
  const uint64_t header = zip->archive_start() + entry->local_header_offset;
  unsigned char fixed[30];
  file.seekg(static_cast<std::streamoff>(header));
  ASSERT_TRUE(file.read(reinterpret_cast<char*>(fixed), sizeof fixed));
  const uint64_t data = header + 30 + (fixed[26] | fixed[27] << 8) + (fixed[28] | fixed[29] << 8);
  const auto at = static_cast<std::streamoff>(data + entry->compressed_size / 2);
  file.seekg(at);
  char byte = 0;
  ASSERT_TRUE(file.get(byte));
  file.seekp(at);
  file.put(static_cast<char>(byte ^ 0x5a));
  ASSERT_TRUE(file.flush());
}

// The engine alone in a directory of its own, as the bootstrap extracts it:
// graphical mode takes the module out of the archive it was handed, checked
// against the archive's CRC-32 and size, and a module that cannot be had or
// loaded is named in the one line.
TEST(GraphicalModuleTest, TheEngineTakesTheModuleOutOfItsArchive) {
  const std::string module = test::ReadFile(TARVENIX_GRAPHICAL_MODULE);
  struct Case {
    const char* label;
    std::optional<std::string> entry;  // none: the archive has no module
    bool damaged;
    std::string reason;  // a regular expression; {dir} is the engine's directory
    bool left_beside_the_engine;
  };
  const std::string any = ".*";
  const Case cases[] = {
      {"the module", module, false, any, true},
      {"no module", std::nullopt, false,
       ".*/installer holds no graphical module \\(" + std::string(kModuleEntry) + "\\)", false},
      {"a damaged module", module, true,
       "the graphical module of .*/installer is damaged: " + std::string(kModuleEntry) + ": .*",
       false},
      {"not a library", std::string(4096, 'x'), false,
       "cannot load {dir}/tarvenix-graphical\\.so: invalid ELF header", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::TempDir dir;
    const std::string engine = dir.Path("engine/tarvenix-engine");
    fs::create_directories(dir.Path("engine"));
    fs::copy_file(TARVENIX_ENGINE, engine);
    test::StartupArchive contents = test::ProductLikeArchive();
    if (c.entry) contents.extra_entries.emplace_back(kModuleEntry, *c.entry);
    const std::string archive = dir.Path("installer");
    test::WriteStartupArchive(contents, archive);
    if (c.damaged) ASSERT_NO_FATAL_FAILURE(DamageEntry(archive, kModuleEntry));
    fs::create_directories(dir.Path("tmp"));
    test::ProcessOptions options;
    options.cwd = dir.path();
    options.env = {{"DISPLAY", kSomeDisplay},
                   {"WAYLAND_DISPLAY", std::nullopt},
                   {"TMPDIR", dir.Path("tmp")},
                   {"TARVENIX_ENGINE_REPORT_HAND_OVER", std::nullopt}};
    std::vector<std::string> argv = {engine,  "--mode",      "install",      "--archive",
                                     archive, "--java-home", dir.Path("jre")};
    for (const char* property : {"java.version=17.0.8", "sun.arch.data.model=64", "os.name=Linux",
                                 "os.arch=amd64", "user.name=tester", "file.separator=/"}) {
      argv.insert(argv.end(), {"--property", property});
    }
    argv.insert(argv.end(), {"--property", "user.home=" + dir.Path("home"), "--"});
    ProcessResult r = test::RunProcess(argv, options);
    EXPECT_EQ(r.exit_code, 1) << Describe(r);
    std::string reason = c.reason;
    if (size_t at = reason.find("{dir}"); at != std::string::npos) {
      reason.replace(at, 5, dir.Path("engine"));
    }
    EXPECT_THAT(ErrLines(r.err),
                ElementsAre(MatchesRegex("Graphical mode is not available \\(" + reason +
                                         "\\) and no terminal is attached: .*")))
        << Describe(r);
    const std::string beside = dir.Path("engine/tarvenix-graphical.so");
    EXPECT_EQ(Exists(beside), c.left_beside_the_engine);
    if (c.left_beside_the_engine) {
      EXPECT_TRUE(test::ReadFile(beside) == *c.entry) << "not the archive's module";
    }
    EXPECT_THAT(Entries(dir.Path("tmp")), IsEmpty()) << "nothing is locked or written";
  }
}

// The module as the installer file carries it; empty (and a failure) when it
// does not.
std::string CarriedModule() {
  std::string err;
  std::optional<ZipReader> zip = ZipReader::Open(test::DistPath(kInstaller), &err);
  EXPECT_TRUE(zip) << err;
  if (!zip) return "";
  const ZipEntry* entry = zip->Find(kModuleEntry);
  EXPECT_NE(entry, nullptr) << kModuleEntry;
  std::string carried;
  if (entry == nullptr) return "";
  EXPECT_TRUE(zip->ReadToString(*entry, 1 << 30, &carried, &err)) << err;
  return carried;
}

TEST(GraphicalModuleTest, NeedsNothingButTheEnginesLibrariesAndTheGtkFamily) {
  std::vector<std::string> allowed = kEngineLibraries;
  allowed.insert(allowed.end(), kGtkFamily.begin(), kGtkFamily.end());
  // A sanitizer runtime linked as a shared library (GCC's way) belongs to the
  // test build only.
  if (TARVENIX_SANITIZED) allowed.insert(allowed.end(), {"libasan.so.", "libubsan.so."});
  const std::vector<std::string> needed = NeededLibraries(TARVENIX_GRAPHICAL_MODULE);
  EXPECT_THAT(needed, ::testing::Contains(::testing::StartsWith("libgtk-3.so.")));
  for (const std::string& name : needed) {
    EXPECT_TRUE(StartsWithAny(name, allowed)) << TARVENIX_GRAPHICAL_MODULE << " needs " << name;
  }
}

// The installer carries the module beside the engine (a release build
// without its debug sections), and the uninstaller archive that an
// installation leaves takes it over with the engine.
TEST(GraphicalModuleTest, TheInstallerAndTheUninstallerItLeavesCarryIt) {
  const std::string module = CarriedModule();
  ASSERT_FALSE(module.empty());
  test::TempDir scratch;
  test::WriteFile(scratch.Path("carried.so"), module);
  EXPECT_EQ(NeededLibraries(scratch.Path("carried.so")), NeededLibraries(TARVENIX_GRAPHICAL_MODULE))
      << "the installer carries another module";

  InstallerUser user;
  const std::string dir = user.Scratch("Tarvenix");
  const std::string answers = user.Scratch("answers.xml");
  test::WriteFile(answers, FullAnswerFile(dir));
  ProcessResult r = user.RunInstaller({answers});
  ASSERT_EQ(r.exit_code, 0) << Describe(r);
  const std::string jar = dir + "/Uninstaller/uninstaller.jar";
  ProcessResult listing = test::RunProcess({"unzip", "-l", jar});
  ASSERT_EQ(listing.exit_code, 0) << Describe(listing);
  EXPECT_THAT(listing.out, HasSubstr(kModuleEntry));
  ProcessResult extracted = test::RunProcess({"unzip", "-p", jar, kModuleEntry});
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  EXPECT_TRUE(extracted.out == module) << "the uninstaller carries another module";
}

// Without a terminal there is nobody to continue with: the reason and what to
// do instead, in one line, status 1, and nothing written.
TEST(GraphicalFallbackTest, WithoutATerminalOneLineAndStatusOne) {
  std::string why;
  const bool mounts_available = PrivateMountsAvailable(&why);
  struct Case {
    const char* label;
    bool display;
    bool toolkit;
    std::string reason;  // a regular expression
  };
  const Case cases[] = {
      {"no display", false, true, "no display"},
      {"no toolkit", true, false, "cannot load .*/tarvenix-graphical\\.so: .*: file too short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (!c.toolkit && !mounts_available) {
      ADD_FAILURE() << why;
      continue;
    }
    InstallerUser user;
    test::ProcessOptions options;
    options.cwd = user.Scratch("");
    options.env = c.display ? WithDisplay(user.Env()) : user.Env();
    std::vector<std::string> argv = {test::DistPath(kInstaller)};
    PrivateMounts mounts;
    if (!c.toolkit) MakeTheToolkitUnloadable(&mounts);
    ProcessResult r = test::RunProcess(mounts.Command(argv), options);
    EXPECT_EQ(r.exit_code, 1) << Describe(r);
    EXPECT_EQ(r.out.find("Graphical"), std::string::npos) << Describe(r);
    EXPECT_THAT(ErrLines(r.err),
                ElementsAre(MatchesRegex("Graphical mode is not available \\(" + c.reason +
                                         "\\) and no terminal is attached: start the installer "
                                         "with -console on a terminal, or give an answer file\\.")))
        << Describe(r);
    EXPECT_THAT(Entries(user.tmp()), IsEmpty()) << "temporary files left";
  }
}

// On a terminal the console takes over after the line. The module was taken
// out of the installer into the engine's private directory to be tried, and
// goes with it even when the runtime is killed outright.
TEST(GraphicalFallbackTest, WithoutTheToolkitTheConsoleTakesOverOnATerminal) {
  std::string why;
  ASSERT_TRUE(PrivateMountsAvailable(&why)) << why;
  InstallerUser user;
  PrivateMounts mounts;
  MakeTheToolkitUnloadable(&mounts);
  PtySession::Options options;
  options.cwd = user.Scratch("");
  options.env = WithDisplay(user.Env());
  std::string err;
  std::unique_ptr<PtySession> term =
      PtySession::Start(mounts.Command({test::DistPath(kInstaller)}), options, &err);
  ASSERT_TRUE(term) << err;
  ASSERT_TRUE(term->Expect("Graphical mode is not available (cannot load ")) << term->transcript();
  ASSERT_TRUE(term->Expect("file too short); continuing in console mode.\n")) << term->transcript();
  ASSERT_TRUE(term->Expect("Press 1 to continue, 2 to quit, 3 to redisplay")) << term->transcript();
  EXPECT_EQ(term->transcript().find("Graphical"), term->transcript().rfind("Graphical"))
      << "one line only\n"
      << term->transcript();

  const pid_t engine = FindEngine(user);
  ASSERT_GT(engine, 0) << "no engine under " << user.tmp();
  const std::string engine_dir = EngineDirectory(engine);
  ASSERT_THAT(engine_dir, ::testing::StartsWith(user.tmp() + "/"));
  EXPECT_THAT(Entries(engine_dir), ElementsAre("tarvenix-engine", "tarvenix-graphical.so"));
  EXPECT_TRUE(test::ReadFile(engine_dir + "/tarvenix-graphical.so") == CarriedModule())
      << "the module beside the engine is not the one the installer carries";

  const pid_t runtime = ParentOf(engine);
  ASSERT_GT(runtime, 1);
  ASSERT_EQ(::kill(runtime, SIGKILL), 0);
  EXPECT_TRUE(WaitUntilGone(engine)) << "the engine outlived its runtime";
  EXPECT_FALSE(Exists(engine_dir)) << engine_dir;
  term.reset();
  EXPECT_THAT(Entries(user.tmp()), IsEmpty()) << "temporary files left";
}

// With a display named but no toolkit on the machine, every mode that shows
// no window runs as it does anywhere: the console and properties
// installations, the unattended one and the console uninstaller. None of them
// even takes the module out of the archive.
TEST(GraphicalFallbackTest, ModesWithoutAWindowNeverReachForTheToolkit) {
  std::string why;
  ASSERT_TRUE(PrivateMountsAvailable(&why)) << why;
  InstallerUser user;
  PrivateMounts mounts;
  MakeTheToolkitUnloadable(&mounts);
  const auto env = WithDisplay(user.Env());

  const std::string console_dir = user.Scratch("Console Tarvenix");
  {
    PtySession::Options options;
    options.cwd = user.Scratch("");
    options.env = env;
    std::string err;
    std::unique_ptr<PtySession> term =
        PtySession::Start(mounts.Command({test::DistPath(kInstaller), "-console"}), options, &err);
    ASSERT_TRUE(term) << err;
    std::vector<DialogueStep> steps =
        ConsoleInstallationSavingAnswers(console_dir, user.Scratch("saved.xml"));
    ASSERT_FALSE(steps.empty());
    ASSERT_TRUE(term->Expect(steps.front().expected)) << term->transcript();
    const pid_t engine = FindEngine(user);
    ASSERT_GT(engine, 0);
    EXPECT_THAT(Entries(EngineDirectory(engine)), ElementsAre("tarvenix-engine"));
    term->SendLine(steps.front().reply);
    steps.erase(steps.begin());
    ASSERT_TRUE(AnswerDialogue(*term, steps, &err)) << err;
    ASSERT_TRUE(term->Expect("Installation was successful")) << term->transcript();
    EXPECT_EQ(term->Wait(), 0) << term->transcript();
    EXPECT_EQ(term->transcript().find("Graphical"), std::string::npos) << term->transcript();
  }
  EXPECT_TRUE(Exists(console_dir + "/Uninstaller/uninstaller.jar"));

  test::ProcessOptions options;
  options.cwd = user.Scratch("");
  options.env = env;
  const std::string properties_dir = user.Scratch("Properties Tarvenix");
  const std::string properties = user.Scratch("install.properties");
  test::WriteFile(properties, "INSTALL_PATH=" + properties_dir + "\n");
  ProcessResult r = test::RunProcess(
      mounts.Command({test::DistPath(kInstaller), "-options", properties}), options);
  ASSERT_EQ(r.exit_code, 0) << Describe(r);
  EXPECT_TRUE(Exists(properties_dir + "/Uninstaller/uninstaller.jar")) << Describe(r);
  EXPECT_EQ(r.err.find("Graphical"), std::string::npos) << Describe(r);

  const std::string dir = user.Scratch("Tarvenix");
  const std::string answers = user.Scratch("answers.xml");
  test::WriteFile(answers, FullAnswerFile(dir));
  r = test::RunProcess(mounts.Command({test::DistPath(kInstaller), answers}), options);
  ASSERT_EQ(r.exit_code, 0) << Describe(r);
  ASSERT_TRUE(Exists(dir + "/Uninstaller/uninstall.sh")) << Describe(r);
  EXPECT_EQ(r.err.find("Graphical"), std::string::npos) << Describe(r);

  {
    PtySession::Options term_options;
    term_options.cwd = user.Scratch("");
    term_options.env = env;
    std::string err;
    std::unique_ptr<PtySession> term = PtySession::Start(
        mounts.Command({dir + "/Uninstaller/uninstall.sh", "-c"}), term_options, &err);
    ASSERT_TRUE(term) << err;
    ASSERT_TRUE(term->Expect("Uninstall the installation in " + dir + "?")) << term->transcript();
    term->SendLine("y");
    ASSERT_TRUE(term->Expect("Uninstallation finished.")) << term->transcript();
    EXPECT_EQ(term->Wait(), 0) << term->transcript();
  }
  EXPECT_FALSE(Exists(dir + "/Uninstaller"));
}

}  // namespace
}  // namespace tarvenix::e2e
