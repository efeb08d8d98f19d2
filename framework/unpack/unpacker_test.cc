/*
 * Unpacks small installers built by each test and checks the files, events, questions, uninstall
 * records and result that come out. The helper functions describe files and packs; UnpackerRun
 * writes them to an archive in a temporary directory, opens a session on the first call of data(),
 * and runs the unpacker with recording fakes. A test damages the archive, scripts answers or
 * prepares the disk before Go(), then reads the outcome from the run's members. The tests for a
 * full and a read-only disk may mount a tmpfs and are skipped where that is refused. The last test
 * needs no installer and covers the reporting of results.
 */
#include "framework/unpack/unpacker.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/file_util.h"
#include "common/test_support.h"
#include "framework/files/installation_information_file.h"
#include "framework/unpack/installer_fixture_test_support.h"
#include "framework/unpack/unpacker_test_support.h"

namespace tarvenix {
namespace {

using test::Exists;
using test::FixtureFile;
using test::FixtureInstaller;
using test::FixturePack;
using test::FixtureSession;
using test::kFixtureMtime;
using test::ReadFile;
using test::RecordingListener;
using test::RecordingProgress;
using test::ScriptedPrompt;
using test::TempDir;
using test::TestProcessRunner;
using test::Trace;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Kind = UnpackResult::Kind;

FixtureFile File(std::string target, std::string data) {
  FixtureFile f;
  f.target = std::move(target);
  f.data = std::move(data);
  return f;
}

FixtureFile Dir(std::string target) {
  FixtureFile f;
  f.target = std::move(target);
  f.directory = true;
  return f;
}

// Describes a file whose bytes are stored in another place: they come from the record
// `stored_target` of pack `pack`, so the pack holding this record has no bytes for it in its own
// stream.
FixtureFile Linked(std::string target, std::string pack, std::string stored_target) {
  FixtureFile f;
  f.target = std::move(target);
  f.link = std::make_pair(std::move(pack), std::move(stored_target));
  return f;
}

FixturePack Pack(std::string name, std::vector<FixtureFile> files) {
  FixturePack p;
  p.name = std::move(name);
  p.description = "The " + p.name + " files";
  p.files = std::move(files);
  return p;
}

int64_t MtimeMillis(const std::string& path) {
  struct stat st;
  // A missing file gives -1, so a comparison with an expected time fails instead of using an unset
  // structure.
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

// Sets the access and the modification time alike; 1500 ms becomes 1 s and 500000000 ns. `millis`
// must not be negative, since the remainder would then give negative nanoseconds. A failed
// assertion leaves this helper but not the test that called it.
void SetMtimeMillis(const std::string& path, int64_t millis) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(millis / 1000);
  times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(millis % 1000) * 1000000;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// One unpacking of a fixture installer into <tmp>/inst, with recording fakes.
class UnpackerRun {
 public:
  // Both fakes write to the one trace, so listener events and progress events can be compared in a
  // single order. With `file_listener` false the listener takes no directory or file events.
  explicit UnpackerRun(const FixtureInstaller& installer, bool file_listener = true)
      : progress_(&trace), listener_(&trace, file_listener) {
    archive_ = tmp_.Path("installer.jar");
    install_dir = tmp_.Path("inst");
    std::string err;
    // A constructor cannot use the ASSERT macros, which return from the function, so the failure
    // is recorded and construction goes on.
    if (!test::WriteFixtureInstaller(installer, archive_, &err)) ADD_FAILURE() << err;
  }

  // Opens the session; tests may then adjust data() before Go().
  InstallData& data() {
    // Opening waits for the first use, so that a test can still flip bytes in the archive or set
    // another install_dir after construction. Once the session is open, a new install_dir no
    // longer reaches it.
    if (!session_) {
      std::string err;
      session_ = FixtureSession::Open(archive_, install_dir, &err);
      if (!session_) ADD_FAILURE() << err;
    }
    return session_->data();
  }

  UnpackResult Go() {
    InstallData& d = data();
    UnpackerEnvironment env;
    env.listeners = {&listener_};
    // The run's own listener comes first and the extra ones follow in the order they were added,
    // which is the order the unpacker calls them in.
    env.listeners.insert(env.listeners.end(), extra_listeners.begin(), extra_listeners.end());
    env.progress = &progress_;
    env.prompt = &prompt;
    env.runner = &runner;
    env.cancel = &cancel;
    // "always" is the one condition that holds; the tests use "never" for one that does not, but
    // any other name would do.
    env.condition = [](const std::string& id) { return id == "always"; };
    env.log = [this](const std::string& line) { log.push_back(line); };
    // The environment points at members of this run and the log callback captures it; the unpacker
    // is a temporary that is gone before they are.
    return Unpacker(&d, std::move(env)).Run();
  }

  const std::string& archive() const { return archive_; }
  std::string Path(const std::string& relative) const { return install_dir + "/" + relative; }
  RecordingListener& listener() { return listener_; }
  RecordingProgress& progress() { return progress_; }

  std::string install_dir;
  Trace trace;
  ScriptedPrompt prompt;
  TestProcessRunner runner;
  // Atomic because the cancellation test sets it from its reader thread while the unpacker is
  // copying.
  std::atomic<bool> cancel{false};
  std::vector<std::string> log;
  std::vector<InstallerListener*> extra_listeners;

 private:
  // Declared before session_ and so destroyed after it: the directory with the archive outlasts
  // the session that was opened on it.
  TempDir tmp_;
  std::string archive_;
  std::unique_ptr<FixtureSession> session_;
  RecordingProgress progress_;
  RecordingListener listener_;
};

TEST(UnpackerTest, EventsFilesAndUninstallRecordsOfAnInstallation) {
  FixtureInstaller installer;
  FixtureFile windows_only = File("help/windows.txt", "windows bytes");
  // The three special files in Help cover a record for another system, a condition that fails and
  // one that holds. The first two have bytes in the stream, which must be passed over to reach the
  // files behind them.
  windows_only.os_constraints.push_back(OsModelRecord{.family = "windows"});
  FixtureFile never = File("help/never.txt", "conditional bytes");
  never.condition = "never";
  FixtureFile always = File("help/always.txt", "included");
  always.condition = "always";
  FixturePack desktop =
      Pack("desktopfile", {Linked("Uninstaller/setup_copy.sh", "Core", "setup.sh")});
  desktop.hidden = true;
  installer.packs = {
      Pack("Core", {Dir("db"), File("db/mcu/a.xml", "<mcu/>"), File("Tarvenix", "launcher"),
                    File("setup.sh", "#!/bin/sh\necho set up\n")}),
      Pack("Help", {windows_only, never, File("help/manual.pdf", "%PDF-1.4"), always}), desktop};
  UnpackerRun run(installer);
  RecordingListener quiet(&run.trace, /*file_listener=*/false);
  run.extra_listeners.push_back(&quiet);

  UnpackResult result = run.Go();
  ASSERT_TRUE(result.ok()) << result.Text();
  EXPECT_TRUE(run.data().install_success);

  // The step total counts all the records of a pack, and skipped ones move the progress on too:
  // the first two of Help's 4 are left out, so manual.pdf is number 3. In Core the directory db is
  // number 1, which makes a.xml number 2.
  const std::string d = run.install_dir;
  // The second listener takes no file events, so it only shows in pack events.
  EXPECT_THAT(run.trace,
              ElementsAre("start Unpacking 3", "beforePacks 3", "beforePacks 3",        //
                          "beforePack Core 0", "beforePack Core 0", "step 'Core' 1 4",  //
                          "beforeDir " + d, "afterDir " + d,                            //
                          "beforeDir " + d + "/db", "afterDir " + d + "/db",            //
                          "beforeDir " + d + "/db/mcu", "afterDir " + d + "/db/mcu",    //
                          "beforeFile " + d + "/db/mcu/a.xml",                          //
                          "progress 2 " + d + "/db/mcu/a.xml",                          //
                          "afterFile " + d + "/db/mcu/a.xml",                           //
                          "beforeFile " + d + "/Tarvenix", "progress 3 " + d + "/Tarvenix",
                          "afterFile " + d + "/Tarvenix",  //
                          "beforeFile " + d + "/setup.sh", "progress 4 " + d + "/setup.sh",
                          "afterFile " + d + "/setup.sh",                               //
                          "afterPack Core 0", "afterPack Core 0",                       //
                          "beforePack Help 1", "beforePack Help 1", "step 'Help' 2 4",  //
                          "beforeDir " + d + "/help", "afterDir " + d + "/help",        //
                          "beforeFile " + d + "/help/manual.pdf",                       //
                          "progress 3 " + d + "/help/manual.pdf",                       //
                          "afterFile " + d + "/help/manual.pdf",                        //
                          "beforeFile " + d + "/help/always.txt",                       //
                          "progress 4 " + d + "/help/always.txt",                       //
                          "afterFile " + d + "/help/always.txt",                        //
                          "afterPack Help 1", "afterPack Help 1",                       //
                          "beforePack desktopfile 2", "beforePack desktopfile 2", "step '' 3 1",
                          "beforeDir " + d + "/Uninstaller", "afterDir " + d + "/Uninstaller",
                          "beforeFile " + d + "/Uninstaller/setup_copy.sh",
                          "progress 1 " + d + "/Uninstaller/setup_copy.sh",
                          "afterFile " + d + "/Uninstaller/setup_copy.sh",       //
                          "afterPack desktopfile 2", "afterPack desktopfile 2",  //
                          "afterPacks 3", "afterPacks 3", "stop"));

  EXPECT_EQ(ReadFile(run.Path("db/mcu/a.xml")), "<mcu/>");
  EXPECT_EQ(ReadFile(run.Path("Tarvenix")), "launcher");
  EXPECT_EQ(ReadFile(run.Path("help/manual.pdf")), "%PDF-1.4");
  EXPECT_EQ(ReadFile(run.Path("help/always.txt")), "included");
  // The linked copy has the bytes of setup.sh from Core, although its own pack stores none.
  EXPECT_EQ(ReadFile(run.Path("Uninstaller/setup_copy.sh")), "#!/bin/sh\necho set up\n");
  EXPECT_FALSE(Exists(run.Path("help/windows.txt")));
  EXPECT_FALSE(Exists(run.Path("help/never.txt")));
  EXPECT_EQ(MtimeMillis(run.Path("Tarvenix")), kFixtureMtime);
  // No permission bits of its own: executables are made so by their records only.
  struct stat st;
  ASSERT_EQ(::stat(run.Path("setup.sh").c_str(), &st), 0);
  // The mask covers the execute bits of owner, group and others; none may be set, even though the
  // file is a shell script.
  EXPECT_EQ(st.st_mode & 0111, 0u);

  // Of the directories just db is listed, because it has a record of its own; db/mcu, help and
  // Uninstaller were made on the way to a file. The information file comes last and belongs to the
  // uninstall records too.
  EXPECT_THAT(run.data().uninstall.Files(),
              ElementsAre(d + "/db", d + "/db/mcu/a.xml", d + "/Tarvenix", d + "/setup.sh",
                          d + "/help/manual.pdf", d + "/help/always.txt",
                          d + "/Uninstaller/setup_copy.sh", InstallationInformationPath(d)));
  EXPECT_TRUE(Exists(InstallationInformationPath(d)));
}

TEST(UnpackerTest, WithoutFileListenersNoDirectoryOrFileEvents) {
  FixtureInstaller installer;
  installer.packs = {Pack("Core", {File("a/b/c.txt", "c")})};
  UnpackerRun run(installer, /*file_listener=*/false);
  ASSERT_TRUE(run.Go().ok());
  // Directories a and a/b are still made, but silently. Progress does not depend on a file
  // listener, so its event stays in the trace.
  EXPECT_THAT(run.trace, ElementsAre("start Unpacking 1", "beforePacks 1", "beforePack Core 0",
                                     "step 'Core' 1 1", "progress 1 " + run.Path("a/b/c.txt"),
                                     "afterPack Core 0", "afterPacks 1", "stop"));
  EXPECT_EQ(ReadFile(run.Path("a/b/c.txt")), "c");
}

TEST(UnpackerTest, OnlySelectedPacksAreInstalled) {
  FixtureInstaller installer;
  FixturePack optional = Pack("Optional", {File("optional.txt", "o")});
  // Two separate reasons to leave a pack out: Optional is not preselected, while Conditional would
  // be but has a condition that fails.
  optional.preselected = false;
  FixturePack conditional = Pack("Conditional", {File("conditional.txt", "c")});
  conditional.condition = "never";
  installer.packs = {Pack("Core", {File("core.txt", "core")}), optional, conditional};
  UnpackerRun run(installer, /*file_listener=*/false);
  ASSERT_TRUE(run.Go().ok());
  // The start event counts the packs to be installed, 1 of the 3 in the catalogue.
  EXPECT_EQ(run.trace.front(), "start Unpacking 1");
  EXPECT_TRUE(Exists(run.Path("core.txt")));
  EXPECT_FALSE(Exists(run.Path("optional.txt")));
  EXPECT_FALSE(Exists(run.Path("conditional.txt")));
}

TEST(UnpackerTest, ListenerRefusalEndsTheInstallationWithItsText) {
  FixtureInstaller installer;
  installer.packs = {Pack("Core", {File("a.txt", "a"), File("b.txt", "b")})};
  UnpackerRun run(installer);
  // The refusal comes after a.txt is complete and before b.txt is begun, so a missing b.txt shows
  // that the run ended there. The stop event must be sent all the same.
  run.listener().fail_at = "afterFile " + run.Path("a.txt");
  UnpackResult result = run.Go();
  EXPECT_EQ(result.kind, Kind::kOther);
  EXPECT_EQ(result.Text(), "listener refused afterFile " + run.Path("a.txt"));
  EXPECT_FALSE(Exists(run.Path("b.txt")));
  EXPECT_EQ(run.trace.back(), "stop");
  EXPECT_FALSE(run.data().install_success);
}

// A graphical progress page shows the result when the stop event reaches
// it, on another thread than the unpacker's: the result must be in place by
// then, or the page may call a good installation failed.
TEST(UnpackerTest, TheResultIsKnownWhenTheStopEventIsSent) {
  for (const bool refuse : {false, true}) {
    FixtureInstaller installer;
    installer.packs = {Pack("Core", {File("a.txt", "a")})};
    UnpackerRun run(installer);
    if (refuse) run.listener().fail_at = "afterFile " + run.Path("a.txt");
    // Starts empty so that a stop event that never comes fails the test as well: an empty optional
    // equals neither true nor false.
    std::optional<bool> success_at_stop;
    // Reads the flag inside the event itself; looking after Go() has returned would not show
    // whether it was set in time.
    run.progress().on_stop = [&] { success_at_stop = run.data().install_success.load(); };
    const UnpackResult result = run.Go();
    EXPECT_EQ(result.ok(), !refuse);
    EXPECT_EQ(success_at_stop, !refuse) << (refuse ? "refused" : "installed");
  }
}

// What happens to an existing target, by override type, its age and the
// answer to the question.
TEST(UnpackerTest, OverrideRules) {
  enum class Existing { kAbsent, kOlder, kSame, kNewer };
  // kNone means that no question may be asked. kDefault expects a question for which no answer is
  // scripted, so the default decides, as in an unattended installation; kYes and kNo go against
  // the default in the cases below.
  enum class Reply { kNone, kDefault, kYes, kNo };
  struct Case {
    const char* label;
    OverrideType type;
    Existing existing;
    Reply reply;
    bool overwritten;
  };
  // Age matters for kUpdate alone, which replaces an older file but not one of the same age or
  // newer. The ask types put their question whatever the age, and a target that does not exist is
  // written without one under every type tried.
  const Case cases[] = {
      {"true/absent", OverrideType::kTrue, Existing::kAbsent, Reply::kNone, true},
      {"false/absent", OverrideType::kFalse, Existing::kAbsent, Reply::kNone, true},
      {"asktrue/absent", OverrideType::kAskTrue, Existing::kAbsent, Reply::kNone, true},
      {"true/newer", OverrideType::kTrue, Existing::kNewer, Reply::kNone, true},
      {"false/older", OverrideType::kFalse, Existing::kOlder, Reply::kNone, false},
      {"update/older", OverrideType::kUpdate, Existing::kOlder, Reply::kNone, true},
      {"update/same", OverrideType::kUpdate, Existing::kSame, Reply::kNone, false},
      {"update/newer", OverrideType::kUpdate, Existing::kNewer, Reply::kNone, false},
      {"asktrue/unattended", OverrideType::kAskTrue, Existing::kNewer, Reply::kDefault, true},
      {"askfalse/unattended", OverrideType::kAskFalse, Existing::kOlder, Reply::kDefault, false},
      {"asktrue/no", OverrideType::kAskTrue, Existing::kOlder, Reply::kNo, false},
      {"askfalse/yes", OverrideType::kAskFalse, Existing::kNewer, Reply::kYes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FixtureInstaller installer;
    FixtureFile target = File("conf/settings.ini", "new settings");
    target.override_type = c.type;
    // The second file lies behind the first in the same stream, so it comes out wrong if a target
    // that is kept does not have its bytes passed over.
    installer.packs = {Pack("Core", {target, File("conf/after.txt", "after")})};
    UnpackerRun run(installer);
    const std::string path = run.Path("conf/settings.ini");
    if (c.existing != Existing::kAbsent) {
      test::WriteFile(path, "old settings");
      const int64_t delta = c.existing == Existing::kOlder   ? -10000
                            : c.existing == Existing::kNewer ? 10000
                                                             : 0;
      // Ages are relative to the time stored in the installer: 10000 ms puts the existing file ten
      // seconds before or after it.
      SetMtimeMillis(path, kFixtureMtime + delta);
    }
    // The scripted key is just the beginning of the title; the full title, with the file's name,
    // is checked further down.
    if (c.reply == Reply::kYes) run.prompt.answers["File already exists"] = Prompt::Answer::kYes;
    if (c.reply == Reply::kNo) run.prompt.answers["File already exists"] = Prompt::Answer::kNo;

    UnpackResult result = run.Go();
    ASSERT_TRUE(result.ok()) << result.Text();
    EXPECT_EQ(ReadFile(path), c.overwritten ? "new settings" : "old settings");
    // Skipping a file keeps the stream in step for the next one.
    EXPECT_EQ(ReadFile(run.Path("conf/after.txt")), "after");
    if (c.reply == Reply::kNone) {
      EXPECT_TRUE(run.prompt.confirms.empty());
    } else {
      // Exactly one question, and it must be about settings.ini: after.txt does not exist yet and
      // so gives no reason to ask.
      ASSERT_EQ(run.prompt.confirms.size(), 1u);
      const ScriptedPrompt::Asked& q = run.prompt.confirms[0];
      EXPECT_EQ(q.title, "File already exists - settings.ini");
      EXPECT_EQ(q.message, "The following file already exists. Should it be overwritten?" + path);
      EXPECT_EQ(q.default_answer,
                c.type == OverrideType::kAskTrue ? Prompt::Answer::kYes : Prompt::Answer::kNo);
    }
    // Written or not, the target is the installation's.
    EXPECT_THAT(run.data().uninstall.Files(), ::testing::Contains(path));
  }
}

TEST(UnpackerTest, LinkedFileNotOverwrittenLeavesItsOwnPackStreamInStep) {
  FixtureInstaller installer;
  FixtureFile linked = Linked("copy.sh", "Core", "setup.sh");
  // With kFalse the existing copy.sh stays. Skipping it must not take bytes from the stream of
  // Extra, which holds nothing for a linked file; if it did, extra.txt would lose its first bytes.
  linked.override_type = OverrideType::kFalse;
  installer.packs = {Pack("Core", {File("setup.sh", "script")}),
                     Pack("Extra", {linked, File("extra.txt", "extra")})};
  UnpackerRun run(installer);
  test::WriteFile(run.Path("copy.sh"), "kept");
  ASSERT_TRUE(run.Go().ok());
  EXPECT_EQ(ReadFile(run.Path("copy.sh")), "kept");
  EXPECT_EQ(ReadFile(run.Path("extra.txt")), "extra");
}

// Targets that would put bytes outside the installation directory refuse the
// installer before anything is written.
TEST(UnpackerTest, TargetsOutsideTheInstallationDirectoryAreRefused) {
  struct Case {
    const char* label;
    const char* raw_target;
  };
  // The second case goes one level down and two up, so counting a leading ".." would not be
  // enough. The braced form is refused as well, although $INSTALL_PATH without braces is the usual
  // start of a target.
  const Case cases[] = {
      {"parent", "$INSTALL_PATH/../escape.txt"},
      {"deeper parent", "$INSTALL_PATH/a/../../escape.txt"},
      {"absolute", "/tmp/escape.txt"},
      {"braced prefix", "${INSTALL_PATH}/escape.txt"},
      {"variable holding ..", "$INSTALL_PATH/$UP/escape.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FixtureInstaller installer;
    FixtureFile bad = File("bad", "bad bytes");
    // Takes the place of the target that the fixture would otherwise derive from the name "bad".
    bad.raw_target = c.raw_target;
    // The bad record is in the second pack, so a run that checked each pack just before unpacking
    // it would already have written first.txt.
    installer.packs = {Pack("Core", {File("first.txt", "first")}), Pack("Late", {bad})};
    UnpackerRun run(installer);
    // Used by the last case alone: its target has no ".." until the variable is replaced, so the
    // check has to look at the replaced path. The message still quotes the raw target.
    run.data().variables.Set("UP", "..");
    UnpackResult result = run.Go();
    EXPECT_EQ(result.kind, Kind::kOther);
    EXPECT_EQ(result.Text(), std::string(c.raw_target) +
                                 ": target is not inside the installation directory "
                                 "(installer corrupted?)");
    // Not even the installation directory may have been made, and the trace shows no pack event
    // between start and stop.
    EXPECT_FALSE(Exists(run.install_dir));
    EXPECT_THAT(run.trace, ElementsAre("start Unpacking 2", "stop"));
  }
}

TEST(UnpackerTest, SymbolicLinksLeadingOutsideAreRefusedBeforeWriting) {
  struct Case {
    const char* label;
    const char* link;    // below the installation directory
    bool to_outside;     // otherwise to "real", inside
    const char* target;  // the record's target
  };
  const Case cases[] = {
      {"directory level", "db", true, "db/x.xml"},
      {"file target", "Tarvenix", true, "Tarvenix"},
      {"dangling", "Tarvenix", false, "Tarvenix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FixtureInstaller installer;
    // first.txt comes before the refused target and is harmless in itself; its absence shows that
    // the links are checked before the first write.
    installer.packs = {Pack("Core", {File("first.txt", "first"), File(c.target, "payload")})};
    UnpackerRun run(installer);
    TempDir outside;
    // Gives the file link something to overwrite, so that following it would show as changed
    // content.
    test::WriteFile(outside.Path("Tarvenix"), "outside file");
    ASSERT_EQ(::mkdir(run.install_dir.c_str(), 0755), 0);
    // The directory case links to the outside directory and the file case to a file in it. The
    // dangling link names a path below the installation directory, yet it is refused because that
    // path does not exist and so cannot be resolved.
    const std::string to =
        c.to_outside ? (std::string(c.link) == "db" ? outside.path() : outside.Path("Tarvenix"))
                     : run.Path("missing/nowhere");
    ASSERT_EQ(::symlink(to.c_str(), run.Path(c.link).c_str()), 0);

    UnpackResult result = run.Go();
    EXPECT_EQ(result.kind, Kind::kOther);
    EXPECT_EQ(result.Text(), run.Path(c.link) + ": leads outside the installation directory");
    EXPECT_FALSE(Exists(run.Path("first.txt")));
    EXPECT_EQ(ReadFile(outside.Path("Tarvenix")), "outside file");
    EXPECT_FALSE(Exists(outside.Path("x.xml")));
  }
}

TEST(UnpackerTest, SymbolicLinkInsideTheInstallationDirectoryIsFollowed) {
  FixtureInstaller installer;
  installer.packs = {Pack("Core", {File("lib/x.so", "library")})};
  UnpackerRun run(installer);
  ASSERT_EQ(::mkdir(run.install_dir.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(run.Path("real").c_str(), 0755), 0);
  // The link text is relative and is resolved from the directory holding the link, which leads to
  // real beside it. The library is then looked for under real, where the bytes must have landed.
  ASSERT_EQ(::symlink("real", run.Path("lib").c_str()), 0);
  UnpackResult result = run.Go();
  ASSERT_TRUE(result.ok()) << result.Text();
  EXPECT_EQ(ReadFile(run.Path("real/x.so")), "library");
}

// A damaged pack ends as a failure of that pack, never as a success.
TEST(UnpackerTest, DamagedPackStreams) {
  // Long enough that a stream cut at 5000 bytes ends inside the first file, having delivered part
  // of what the catalogue promises.
  const std::string content(20000, 'x');
  struct Case {
    const char* label;
    std::function<void(FixturePack*)> damage_catalogue;
    uint64_t flip_at;  // a byte of the compressed stream to flip, or 0 for none
    std::string cause;
  };
  const Case cases[] = {
      {"stream shorter than its files",
       [&](FixturePack* p) { p->stream_override = content.substr(0, 5000); }, 0,
       "Unexpected end of stream (installer corrupted?)"},
      {"stream shorter than a skipped file",
       [&](FixturePack* p) {
         // Skipping last.txt asks for 9 bytes, but just the 4 of "tail" follow the first file,
         // which gives the numbers in the expected message.
         p->files.back().condition = "never";
         p->stream_override = content + "tail";
       },
       0, "Expected to skip: 9 in stream but skipped: 4"},
      {"flipped byte in a written file", nullptr, 100, "(installer corrupted?)"},
      {"flipped byte in a skipped last file",
       [&](FixturePack* p) { p->files.back().condition = "never"; }, 100, "(installer corrupted?)"},
      {"flipped byte after the last file",
       [&](FixturePack* p) { p->stream_override = content + "ninebytes" + std::string(50, 'z'); },
       100, "(installer corrupted?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FixtureInstaller installer;
    installer.deflate_level = 0;  // stored blocks: a flipped byte is a flipped data byte
    FixturePack core = Pack("Core", {File("big.bin", content), File("last.txt", "ninebytes")});
    // The function is empty for the case that damages nothing but the compressed bytes.
    if (c.damage_catalogue) c.damage_catalogue(&core);
    installer.packs = {core};
    UnpackerRun run(installer);
    if (c.flip_at) {
      std::string err;
      // Near the end of the compressed stream: the last file's bytes, or what follows them.
      std::optional<ZipReader> zip = ZipReader::Open(run.archive(), &err);
      ASSERT_TRUE(zip) << err;
      const uint64_t size = zip->Find("resources/packs/pack-Core")->compressed_size;
      // Closes the reader before the archive is changed underneath it; the size has been copied
      // out by then.
      zip.reset();
      // With flip_at 100 the flipped byte lies 100 / 10 = 10 places before the end of the
      // compressed stream.
      ASSERT_TRUE(test::FlipCompressedByte(run.archive(), "resources/packs/pack-Core",
                                           size - c.flip_at / 10, &err))
          << err;
    }
    UnpackResult result = run.Go();
    EXPECT_EQ(result.kind, Kind::kPackFailure);
    EXPECT_EQ(result.message, "Failed to unpack pack: Core");
    // The cases with a flipped byte share a part of the text, since the exact error depends on
    // what finds the damage first.
    EXPECT_THAT(result.cause, HasSubstr(c.cause));
    EXPECT_FALSE(run.data().install_success);
    EXPECT_EQ(run.trace.back(), "stop");
    // A failed pack leaves no installation information behind, though files written before the
    // failure may remain.
    EXPECT_FALSE(Exists(InstallationInformationPath(run.install_dir)));
  }
}

TEST(UnpackerTest, DamagedEmptyPackStreamFails) {
  FixtureInstaller installer;
  // desktopfile takes its one file from Core's stream, which is intact. The damage is noticed
  // because the pack's own stream is read too, even though no file needs a byte of it.
  installer.packs = {Pack("Core", {File("setup.sh", "script")}),
                     Pack("desktopfile", {Linked("copy.sh", "Core", "setup.sh")})};
  UnpackerRun run(installer);
  std::string err;
  // The empty deflate stream 03 00 becomes an invalid one.
  ASSERT_TRUE(test::FlipCompressedByte(run.archive(), "resources/packs/pack-desktopfile", 0, &err))
      << err;
  UnpackResult result = run.Go();
  EXPECT_EQ(result.kind, Kind::kPackFailure);
  EXPECT_EQ(result.message, "Failed to unpack pack: desktopfile");
}

// A linked file's bytes come from a stream that no pack of this run reads to
// its end; that stream is then read to its end for the check.
TEST(UnpackerTest, LinkedFileFromAnUnreadStreamIsChecked) {
  FixtureInstaller installer;
  installer.deflate_level = 0;
  FixturePack source = Pack("Source", {File("stored.txt", "stored"), File("tail", "tail bytes")});
  // Source is not installed, so its stream is opened for the linked file alone.
  source.preselected = false;
  installer.packs = {source, Pack("Main", {Linked("copy.txt", "Source", "stored.txt")})};
  UnpackerRun run(installer);
  std::string err;
  std::optional<ZipReader> zip = ZipReader::Open(run.archive(), &err);
  ASSERT_TRUE(zip) << err;
  const uint64_t size = zip->Find("resources/packs/pack-Source")->compressed_size;
  zip.reset();
  ASSERT_TRUE(
      test::FlipCompressedByte(run.archive(), "resources/packs/pack-Source", size - 3, &err))
      << err;
  UnpackResult result = run.Go();
  EXPECT_EQ(result.kind, Kind::kPackFailure);
  // The failure names the pack being installed, not the one whose stream was damaged.
  EXPECT_EQ(result.message, "Failed to unpack pack: Main");
  EXPECT_THAT(result.cause, HasSubstr("CRC"));
}

TEST(UnpackerTest, CancellationDuringACopy) {
  // The target is a pipe that the test reads: the unpacker's first large
  // write arrives, the test cancels, and the copy must stop at its next chunk.
  const std::string content(4 << 20, 'c');
  FixtureInstaller installer;
  installer.packs = {Pack(
      "Core", {File("first.txt", "first"), File("big.bin", content), File("after.txt", "after")})};
  UnpackerRun run(installer);
  // The pipe has to be there before the run, and mkfifo needs its directory. The unpacker then
  // finds big.bin as an existing target and opens it for writing.
  ASSERT_EQ(::mkdir(run.install_dir.c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(run.Path("big.bin").c_str(), 0644), 0);
  size_t received = 0;
  std::thread reader([&] {
    // Opening a pipe for reading waits until the other side opens it for writing, and the reverse,
    // so the two threads meet here without any other signal.
    ScopedFd fd(::open(run.Path("big.bin").c_str(), O_RDONLY | O_CLOEXEC));
    char buf[65536];
    ssize_t n;
    // Reading goes on after the cancellation until the writer closes the pipe. Leaving earlier
    // would close the reading end, and the writer's next write would fail with a broken pipe
    // instead of reaching the cancellation check.
    while ((n = ::read(fd.get(), buf, sizeof buf)) > 0) {
      received += static_cast<size_t>(n);
      run.cancel = true;
    }
  });
  UnpackResult result = run.Go();
  // `received` is a plain variable written by the reader thread; it may be read once that thread
  // has been joined.
  reader.join();
  EXPECT_EQ(result.kind, Kind::kCancelled);
  EXPECT_EQ(result.Text(), "Copy operation cancelled");
  EXPECT_GT(received, 0u);
  // At least one write arrived and the 4 MiB did not all come through, so the copy stopped in the
  // middle of the file and not before or after it.
  EXPECT_LT(received, content.size());
  EXPECT_EQ(ReadFile(run.Path("first.txt")), "first");
  EXPECT_FALSE(Exists(run.Path("after.txt")));
  EXPECT_EQ(run.trace.back(), "stop");
  EXPECT_FALSE(run.data().install_success);
}

// Patterned bytes, so that a byte out of place shows.
std::string Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    // The arithmetic is unsigned, so a large index wraps without harm. With seed 1, byte 0 is 0
    // and byte 1 comes from 2654435761 >> 13 = 324027, whose low eight bits are 187.
    bytes[i] = static_cast<char>((i * 2654435761u + seed) >> 13);
  }
  return bytes;
}

// Streams several times larger than what is read ahead, with files and skips
// across the buffers' edges.
TEST(UnpackerTest, LargePackStreams) {
  FixtureInstaller installer;
  FixtureFile skipped = File("skipped.bin", Pattern(2 << 20, 3));
  skipped.condition = "never";
  // The stream has 7340052 bytes, more than the 4 MiB held in buffers, so buffers have to be used
  // again. a.bin ends inside the second one, the skipped file crosses the edges at 2 and 3 MiB,
  // and c.bin those at 4, 5, 6 and 7 MiB.
  installer.packs = {
      Pack("Core", {File("a.bin", Pattern((3 << 19) + 7, 1)), File("b.txt", "small"), skipped,
                    File("c.bin", Pattern((7 << 19) + 3, 2)), File("d.bin", Pattern(5, 4))})};
  UnpackerRun run(installer);
  UnpackResult result = run.Go();
  ASSERT_TRUE(result.ok()) << result.Text();
  EXPECT_EQ(ReadFile(run.Path("a.bin")), Pattern((3 << 19) + 7, 1));
  EXPECT_EQ(ReadFile(run.Path("b.txt")), "small");
  EXPECT_EQ(ReadFile(run.Path("c.bin")), Pattern((7 << 19) + 3, 2));
  // Five bytes at the very end: they are right only if every copy and skip before them took its
  // exact length.
  EXPECT_EQ(ReadFile(run.Path("d.bin")), Pattern(5, 4));
  EXPECT_FALSE(Exists(run.Path("skipped.bin")));
}

TEST(UnpackerTest, FailureEarlyInALargeStreamStopsReading) {
  FixtureInstaller installer;
  // 12 MiB is three times what the buffers hold, so the producer cannot finish while nobody
  // consumes. The run returns only if that thread is stopped, and a mistake there would show as a
  // test that hangs.
  installer.packs = {Pack("Core", {File("a.txt", "a"), File("big.bin", Pattern(12 << 20, 5))})};
  UnpackerRun run(installer);
  run.listener().fail_at = "afterFile " + run.Path("a.txt");
  EXPECT_EQ(run.Go().kind, Kind::kOther);
  EXPECT_FALSE(Exists(run.Path("big.bin")));
}

TEST(UnpackerTest, DirectoryThatCannotBeMade) {
  FixtureInstaller installer;
  installer.packs = {Pack("Core", {File("db/mcu/a.xml", "a")})};
  UnpackerRun run(installer);
  // The wrong entry sits at the first of two directory levels; the error must name db, where the
  // trouble is, and not db/mcu or the file.
  test::WriteFile(run.Path("db"), "a file where a directory belongs");
  UnpackResult result = run.Go();
  EXPECT_EQ(result.kind, Kind::kPackFailure);
  EXPECT_EQ(result.message, "Failed to unpack pack: Core");
  EXPECT_EQ(result.cause, "Could not create directory: " + run.Path("db"));
}

// Mounts a small tmpfs at `dir` for the test; false when mounting is refused.
class ScopedTmpfs {
 public:
  ScopedTmpfs(const std::string& dir, const char* options) : dir_(dir) {
    // Mounting needs privileges that a test run often lacks, so the outcome is kept for the caller
    // to ask about rather than treated as a failure.
    mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options) == 0;
  }
  ~ScopedTmpfs() {
    // A detached mount leaves the tree at once even if a file in it is still open, where a plain
    // unmount would report it as busy.
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::string dir_;
  bool mounted_ = false;
};

TEST(UnpackerTest, DiskFull) {
  FixtureInstaller installer;
  installer.packs = {
      Pack("Core", {File("small.txt", "small"), File("big.bin", std::string(3 << 20, 'b'))})};
  UnpackerRun run(installer);
  ASSERT_EQ(::mkdir(run.install_dir.c_str(), 0755), 0);
  // Declared after `run`, so the mount is gone before the temporary directory below it is cleaned
  // up. In 1 MiB there is room for small.txt but not for the 3 MiB of big.bin, so the error must
  // name the second file.
  ScopedTmpfs tmpfs(run.install_dir, "size=1m");
  if (!tmpfs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  UnpackResult result = run.Go();
  EXPECT_EQ(result.kind, Kind::kPackFailure);
  EXPECT_EQ(result.message, "Failed to unpack pack: Core");
  EXPECT_EQ(result.cause, run.Path("big.bin") + ": " + ErrnoText(ENOSPC));
}

TEST(UnpackerTest, UnwritableInstallationDirectory) {
  FixtureInstaller installer;
  installer.packs = {Pack("Core", {File("a.txt", "a")})};
  UnpackerRun run(installer);
  ASSERT_EQ(::mkdir(run.install_dir.c_str(), 0755), 0);
  // Filled for root alone and left empty otherwise. It lives until the end of the test, which
  // keeps the mount in place during the run.
  std::optional<ScopedTmpfs> tmpfs;
  if (::geteuid() == 0) {
    // Permission bits don't stop root; a read-only file system does.
    tmpfs.emplace(run.install_dir, "size=1m");
    // The tmpfs is first mounted writable and then remounted read-only; either step may be
    // refused, and the test is skipped in both cases.
    if (!tmpfs->mounted() ||
        ::mount(nullptr, run.install_dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      GTEST_SKIP() << "cannot mount a read-only tmpfs here";
    }
  } else {
    // Reading and searching stay allowed, so the directory is found to exist and the failure comes
    // from creating a.txt in it.
    ASSERT_EQ(::chmod(run.install_dir.c_str(), 0555), 0);
  }
  UnpackResult result = run.Go();
  EXPECT_EQ(result.kind, Kind::kPackFailure);
  EXPECT_EQ(result.message, "Failed to unpack pack: Core");
  // Just the path is compared, because the reason differs: a permission error for a normal user, a
  // read-only file system for root.
  EXPECT_THAT(result.cause, ::testing::StartsWith(run.Path("a.txt") + ": "));
}

TEST(UnpackerTest, InstallationInformationListsThisInstallationFirst) {
  // Held outside the runs, each of which has a temporary directory of its own, so that the second
  // installation finds what the first one left.
  TempDir shared;
  const std::string install_dir = shared.Path("inst");
  auto install = [&](std::vector<FixturePack> packs) {
    FixtureInstaller installer;
    installer.packs = std::move(packs);
    UnpackerRun run(installer, false);
    // Set before Go() opens the session, so the session is made for the shared directory instead
    // of the run's own.
    run.install_dir = install_dir;
    UnpackResult result = run.Go();
    EXPECT_TRUE(result.ok()) << result.Text();
  };
  install({Pack("Core", {File("a", "a")}), Pack("Help", {File("b", "b")})});
  install({Pack("Extra", {File("c", "c")})});

  InstallationInformation info;
  bool exists = false;
  std::string err;
  ASSERT_TRUE(ReadInstallationInformationFile(install_dir, &info, &exists, &err)) << err;
  ASSERT_TRUE(exists);
  std::vector<std::string> names;
  for (const PackRecord& pack : info.packs) names.push_back(pack.name.value_or(""));
  // The packs of the second run come first, followed by those of the first run in their old order.
  // Merging keeps them even though the second installer does not know them.
  EXPECT_THAT(names, ElementsAre("Extra", "Core", "Help"));
  EXPECT_THAT(info.variables,
              ::testing::Contains(std::make_pair(std::string("INSTALL_PATH"), install_dir)));
}

TEST(UnpackerTest, UnreadableEarlierInstallationInformation) {
  FixtureInstaller installer;
  installer.packs = {Pack("Core", {File("a", "a")})};
  UnpackerRun run(installer, false);
  // Placed where an earlier installation would have left its record, so the unpacker tries to read
  // it. The content cannot be parsed, which must end the run with an error instead of being taken
  // for a first installation.
  test::WriteFile(InstallationInformationPath(run.install_dir), "not an object stream");
  UnpackResult result = run.Go();
  EXPECT_EQ(result.kind, Kind::kOther);
  EXPECT_EQ(result.Text(), "Failed to read previous installation information");
  EXPECT_EQ(run.trace.back(), "stop");
}

TEST(UnpackerTest, NoInstallationInformationUnlessAskedFor) {
  FixtureInstaller installer;
  installer.packs = {Pack("Core", {File("a", "a")})};
  UnpackerRun run(installer, false);
  // Changes the loaded data, not the archive, so it has to be done before Go().
  run.data().info.write_installation_information = false;
  ASSERT_TRUE(run.Go().ok());
  EXPECT_FALSE(Exists(InstallationInformationPath(run.install_dir)));
}

TEST(UnpackerTest, FailingExecutablesFailThePack) {
  FixtureInstaller installer;
  FixturePack core = Pack("Core", {File("run.sh", "#!/bin/sh\nexit 3\n")});
  ExecutableFileRecord executable;
  executable.path = "$INSTALL_PATH/run.sh";
  executable.execution_stage = kExecutionStagePostInstall;
  // With this setting the script's exit status 3 ends the pack; the second pack is there to show
  // that nothing after it is begun.
  executable.on_failure = kOnFailureAbort;
  core.executables = {executable};
  installer.packs = {core, Pack("Later", {File("later.txt", "later")})};
  UnpackerRun run(installer, false);
  UnpackResult result = run.Go();
  EXPECT_EQ(result.kind, Kind::kPackFailure);
  // This kind of pack failure has no cause, so the text is the bare message without the pack's
  // name.
  EXPECT_EQ(result.Text(), "File execution failed");
  // The user is told about the exit status while the unpacker is still running, apart from the
  // report made from the result afterwards.
  ASSERT_EQ(run.prompt.messages.size(), 1u);
  EXPECT_EQ(run.prompt.messages[0].title, "File execution returned 3");
  EXPECT_FALSE(Exists(run.Path("later.txt")));
  // The pack's end is not announced after its executables failed.
  EXPECT_THAT(run.trace, ::testing::Not(::testing::Contains("afterPack Core 0")));
}

TEST(UnpackResultTest, ReportsByKind) {
  MessageTable messages;
  messages.Set("installer.error", "Error");
  messages.Set("installer.warning", "Warning!");
  messages.Set("installer.Message", "Message");
  messages.Set("installer.errorMessage", "An error occured");
  messages.Set("installer.cancelled", "Installation cancelled");
  messages.Set("installer.continueQuestion", "Continue anyway?");
  struct Case {
    const char* label;
    UnpackResult result;
    Prompt::Answer answer;
    bool keep_running;
    Prompt::Type type;
    const char* title;
    const char* text;
  };
  // A cancellation shows its own fixed text and leaves out the result's message. A pack failure
  // puts the general error text on a line before its own, while the two warning cases differ in
  // nothing but the answer.
  const Case cases[] = {
      {"cancelled", UnpackResult::Failure(Kind::kCancelled, "Copy operation cancelled"),
       Prompt::Answer::kOk, false, Prompt::Type::kInformation, "Message", "Installation cancelled"},
      {"pack failure",
       UnpackResult::Failure(Kind::kPackFailure, "Failed to unpack pack: Core", "disk full"),
       Prompt::Answer::kOk, false, Prompt::Type::kError, "Error",
       "An error occured\nFailed to unpack pack: Core: disk full"},
      {"other", UnpackResult::Failure(Kind::kOther, "INSTALL_PATH is not set"), Prompt::Answer::kOk,
       false, Prompt::Type::kError, "Error", "INSTALL_PATH is not set"},
      {"warning, yes", UnpackResult::Failure(Kind::kWarning, "Odd thing"), Prompt::Answer::kYes,
       true, Prompt::Type::kWarning, "Warning!", "Odd thing\nContinue anyway?"},
      {"warning, no", UnpackResult::Failure(Kind::kWarning, "Odd thing"), Prompt::Answer::kNo,
       false, Prompt::Type::kWarning, "Warning!", "Odd thing\nContinue anyway?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedPrompt prompt;
    prompt.answers[""] = c.answer;
    EXPECT_EQ(ReportUnpackResult(c.result, messages, &prompt), c.keep_running);
    // A warning has to go through the question and the other kinds through a plain message. Each
    // case has a new prompt, so one entry in the right list means that it was shown once.
    const auto& shown = c.result.kind == Kind::kWarning ? prompt.confirms : prompt.messages;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].type, c.type);
    EXPECT_EQ(shown[0].title, c.title);
    EXPECT_EQ(shown[0].message, c.text);
  }
  ScriptedPrompt prompt;
  EXPECT_TRUE(ReportUnpackResult(UnpackResult::Success(), messages, &prompt));
  // Success must not bother the user at all, so both lists stay empty.
  EXPECT_TRUE(prompt.messages.empty() && prompt.confirms.empty());
}

}  // namespace
}  // namespace tarvenix
