// Black-box tests of build/bin/launcher: copies of it run in temporary trees
// against fake runtimes (shell scripts that answer -version and record how they
// were started), and the chain demo runs against the real runtime.

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/scoped_fd.h"
#include "common/test_support.h"

namespace tarvenix {
namespace {

using test::BinPath;
using test::DistPath;
using test::JdkPath;
using test::ProcessOptions;
using test::ProcessResult;
using test::ReadFile;
using test::RunProcess;
using test::TempDir;
using test::WriteFile;

// Carries its own line end because the tests append it straight after the output of Checks, as the
// last thing a launcher prints when it gives up.
constexpr char kNoRuntime[] = "Please install Java JRE 17.0.6 or a more recent version\n";
// The blanks show that the variable reaches the runtime whole, not split into words.
constexpr char kMarker[] = "marker with blanks";
// The first line decides. The second is what a real runtime prints next, and it has to be harmless
// to a launcher that stops reading early.
constexpr char kGoodReport[] =
    "openjdk version \"17.0.6\" 2023-01-17\n"
    "OpenJDK Runtime Environment (build 17.0.6+10)\n";
// A well-formed report of too low a version, so a rejection comes from the number and not from the
// form of the line.
constexpr char kOldReport[] = "openjdk version \"11.0.20\" 2023-07-18\n";

// Resolves symbolic links in `path`, which must exist. The launcher prints what /proc/self/exe and
// getcwd give, and both are free of links, so an expected text built on a linked temporary
// directory would not match. On failure the test is marked as failed but goes on with the path as
// given.
std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) == nullptr) {
    ADD_FAILURE() << "realpath " << path << ": " << std::strerror(errno);
    return path;
  }
  return buf;
}

// Wraps `text` in single quotes for use in a generated shell script. A quote inside closes the
// quoting, adds an escaped quote and opens it again, so it's becomes 'it'\''s'. Nothing else is
// special between single quotes, which lets tree paths hold blanks, dollars or backslashes.
std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Ends every entry with a newline, the last one too, so that results can be joined with + in the
// order the launcher prints them. An empty list gives an empty text.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

// Cuts at the last slash. Unlike dirname(3) it gives an empty text for "/a" and the whole text
// when there is no slash, so callers pass absolute paths at least one directory deep.
std::string Dirname(const std::string& path) { return path.substr(0, path.rfind('/')); }

// The report lines up to the relative-search heading, for a launcher at `exe`.
std::string Head(const std::string& exe) {
  // The launcher prints the raw readlink result and then its directory, so `exe` must be the
  // resolved path of the file, however the launcher was named when it was started.
  return Lines({"Check exe path on linux", "FullExe path1 is: " + exe,
                "Exe path is: " + Dirname(exe), "Search java from relative path ----"});
}

// The launcher prints this line before it looks at the file, so candidates that do not exist have
// to be listed as well, in search order.
std::string Checks(const std::vector<std::string>& candidates) {
  std::string out;
  for (const auto& c : candidates) out += "Checking java in " + c + "\n";
  return out;
}

// The report lines from the start directory to the last argument.
struct Launch {
  // What getcwd gave before the change of directory, and thus free of links.
  std::string start;
  // Argument 0 as received, before it is cut down to the archive name.
  std::string argv0;
  // Unset when argument 0 holds no slash: the launcher then changes no directory and prints no
  // line for it. Otherwise it is the text as formed, such as <start>/y/app/ with its trailing
  // slash, not a tidied path.
  std::optional<std::string> chdir_to;
  // Read back with getcwd after the change, so it is resolved. It equals `start` when the change
  // failed or was not attempted.
  std::string new_cwd;
  // The path handed to execv. For a relative candidate this already has the start directory in
  // front, while the "Checking java in" line shows it without.
  std::string runtime;
  std::vector<std::string> list;  // entries from position 2 on

  // Joins the lines in the order in which runtimeFromStartDirectory, moveToArchiveDirectory and
  // startRuntime do their work. A launcher that refuses halfway prints just the first of them, so
  // the limit tests build their shorter texts by hand.
  std::string Text() const {
    std::string out = Lines({"current working dir : " + start, "av[0] " + argv0});
    if (chdir_to) out += "chdir to :" + *chdir_to + "\n";
    out += Lines({"New current working dir " + new_cwd, "Full command: " + runtime, "-args[0] java",
                  "-args[1] -jar"});
    // Positions 0 and 1 are the fixed "java" and "-jar", hence the offset of 2. With {"setup.bin",
    // "a"} this gives -args[2] setup.bin and -args[3] a. An empty argument still gets its line,
    // with a blank after the bracket.
    for (size_t i = 0; i < list.size(); ++i) {
      out += "-args[" + std::to_string(i + 2) + "] " + list[i] + "\n";
    }
    return out;
  }
};

// What a fake runtime records when it is run for real: which fake ran, the
// children the process already had (left-over probes), its working directory,
// a variable of the launcher's environment and its arguments after argv[0].
std::string Record(const std::string& runtime, const std::string& cwd,
                   const std::vector<std::string>& args) {
  // The nothing after "children=" is an expectation: the launcher turns into the runtime by exec
  // and keeps its process id, so a probe it had not reaped would show up here as a child of the
  // runtime.
  std::string out =
      Lines({"runtime " + runtime, "children=", "cwd " + cwd, std::string("marker ") + kMarker});
  for (const auto& a : args) out += "arg " + a + "\n";
  return out;
}

// A temporary tree with the launcher at <base>/w/x/y/app/<name>, deep enough
// that all four relative candidates stay inside it. Runs start in <root>/start.
struct LauncherTree {
  // `prefix` puts awkward directory names above the launcher, while the start directory and the
  // log stay outside it. The initialisers build on one another, root first, so they depend on the
  // members being declared in this same order.
  explicit LauncherTree(const std::string& prefix = "", const std::string& name = "setup.bin")
      : root(RealPath(tmp.path())),
        base(prefix.empty() ? root : root + "/" + prefix),
        app(base + "/w/x/y/app"),
        start(root + "/start"),
        exe(app + "/" + name),
        log(root + "/run.log") {
    std::filesystem::create_directories(app);
    std::filesystem::create_directories(start);
    InstallLauncher(exe);
  }

  // Writes a copy instead of linking to the built file: /proc/self/exe would follow a symbolic
  // link back to the build directory, and the search would then begin there and not in the tree.
  static void InstallLauncher(const std::string& path) {
    WriteFile(path, ReadFile(BinPath("launcher")), 0755);
  }

  // The candidate text of relative level 0..3 and the directory it names.
  std::string Candidate(int level) const {
    // Must match the table in searchJavaInRelativePath, including the "." of level 0. The launcher
    // does not tidy its candidates, so level 0 reads <app>/./jre/bin/java in its output.
    static const char* const kLevels[] = {".", "..", "../..", "../../.."};
    return app + "/" + kLevels[level] + "/jre/bin/java";
  }
  // The same file without dots: for level 1, <base>/w/x/y/jre/bin/java stands for
  // <app>/../jre/bin/java. Fakes are created under this name and write it into their record, so
  // expected output takes Candidate and expected records take RuntimeAt.
  std::string RuntimeAt(int level) const {
    static const char* const kDirs[] = {"/w/x/y/app", "/w/x/y", "/w/x", "/w"};
    return base + kDirs[level] + "/jre/bin/java";
  }

  // A fake runtime at `java`: for -version it writes `report` to stderr and
  // then runs `on_probe`; run otherwise it writes its record to `log`.
  void AddRuntime(const std::string& java, const std::string& report,
                  const std::string& on_probe = "", const std::string& on_run = "") const {
    // The report goes through a file of its own so that its bytes reach the pipe unchanged, with
    // several lines, no final newline or nothing in it at all.
    WriteFile(java + ".report", report);
    // Programs are called by absolute path, and the rest are commands built into the shell,
    // because some tests unset PATH or point it into the tree. `on_probe` follows the report, so a
    // test that needs its action done before the launcher can accept passes an empty report and
    // prints the text itself. `on_run` comes after the record is written.
    WriteFile(java,
              "#!/bin/sh\n"
              "if [ \"$1\" = -version ]; then\n"
              "  /bin/cat " +
                  ShellQuote(java + ".report") + " >&2\n  " + on_probe +
                  "\n  exit 0\n"
                  "fi\n"
                  // First, before this shell has children of its own.
                  "{ read -r kids < /proc/$$/task/$$/children; } 2>/dev/null\n"
                  "{\n"
                  "  printf 'runtime %s\\n' " +
                  ShellQuote(java) +
                  "\n"
                  "  printf 'children=%s\\n' \"$kids\"\n"
                  "  printf 'cwd %s\\n' \"$(pwd -P)\"\n"
                  "  printf 'marker %s\\n' \"$LAUNCHER_TEST_MARKER\"\n"
                  "  for a in \"$@\"; do printf 'arg %s\\n' \"$a\"; done\n"
                  "} > " +
                  ShellQuote(log) + "\n" + on_run + "\n",
              0755);
  }

  // A nullopt takes the variable out of the child's environment. Without that, a JAVA_HOME or
  // search switch set on the machine running the tests would change which runtimes are probed.
  ProcessOptions Options() const {
    ProcessOptions options;
    options.cwd = start;
    options.env["JLAUNCHER_SEARCH_ENABLE"] = std::nullopt;
    options.env["JAVA_HOME"] = std::nullopt;
    options.env["LAUNCHER_TEST_MARKER"] = kMarker;
    options.timeout_seconds = 60;
    return options;
  }

  // Names the launcher by its absolute path, so argument 0 leads to a change into `app` and the
  // archive name is the bare file name.
  ProcessResult Run(const std::vector<std::string>& args = {}) const {
    return Run(args, Options());
  }
  ProcessResult Run(const std::vector<std::string>& args, const ProcessOptions& options) const {
    std::vector<std::string> argv = {exe};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, options);
  }
  // Runs the launcher at `program` with `argv0` as its argument 0.
  ProcessResult RunAs(const std::string& program, const std::string& argv0,
                      const std::vector<std::string>& args, const ProcessOptions& options) const {
    // In a bash -c script the first word after the script is $0 and the rest are $@. So $0 carries
    // the wanted argument 0, and $@ holds the program followed by its arguments. The exec leaves
    // no shell between the test and the launcher.
    std::vector<std::string> argv = {"/bin/bash", "-c", "exec -a \"$0\" \"$@\"", argv0, program};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, options);
  }

  // The placeholder stands for a log that was never created, which proves that no fake got past
  // its probe. A real record starts with "runtime", so the two cannot be confused.
  std::string Recorded() const {
    return std::filesystem::exists(log) ? ReadFile(log) : std::string("(not run)");
  }

  // Declared first because `root` is computed from it, and members are initialised in declaration
  // order. It is also destroyed last.
  TempDir tmp;
  // The order matters: `base` uses `root`, `app` uses `base`, and `exe` uses `app`.
  std::string root, base, app, start, exe, log;
};

// A chain of directories whose full path is longer than the kernel takes in
// one name: made, linked into and removed one level at a time.
class DeepDir {
 public:
  // Close to the 255 bytes that common Linux file systems allow for one name, so few levels are
  // needed. With its slash a level adds 251 bytes, and 17 levels add 4267, beyond the launcher's
  // 4096-byte buffer.
  static constexpr size_t kSegmentLength = 250;

  // Opens `parent` as level 0 and then makes and opens one directory at a time relative to the
  // previous descriptor, so no call sees the long path. After success fds_[n] is the directory at
  // level n. A failed mkdirat stops early, and the destructor then removes just the levels that
  // were made.
  DeepDir(const std::string& parent, int levels) : parent_(parent) {
    fds_.emplace_back(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int i = 0; i < levels; ++i) {
      if (::mkdirat(fds_.back().get(), Segment().c_str(), 0755) != 0) {
        ADD_FAILURE() << "mkdirat: " << std::strerror(errno);
        return;
      }
      fds_.emplace_back(
          ::openat(fds_.back().get(), Segment().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
  }
  // Links go first, because a directory has to be empty before it can be removed. Then the levels
  // go from the deepest up, each through its parent's descriptor. Level 0 is the caller's
  // directory and stays. Declare the object after the tree that holds it, so that it is destroyed
  // while that tree still exists.
  ~DeepDir() {
    for (const auto& [level, name] : links_) ::unlinkat(fds_[level].get(), name.c_str(), 0);
    for (size_t level = fds_.size() - 1; level > 0; --level) {
      ::unlinkat(fds_[level - 1].get(), Segment().c_str(), AT_REMOVEDIR);
    }
  }
  // The destructor removes directories on disk, so one chain must have one owner.
  DeepDir(const DeepDir&) = delete;
  DeepDir& operator=(const DeepDir&) = delete;

  // Every level has the same name, which lets a shell loop descend by repeating one cd.
  static std::string Segment() { return std::string(kSegmentLength, 'd'); }
  // The segments from level `from` down to level `to`, joined by slashes.
  static std::string Relative(int from, int to) {
    // Joins to - from segments without a slash at either end, so n levels take 251 * n - 1 bytes:
    // 2509 for ten. Equal levels give an empty text.
    std::string out;
    for (int i = from; i < to; ++i) out += (out.empty() ? "" : "/") + Segment();
    return out;
  }
  std::string Path(int level) const { return parent_ + "/" + Relative(0, level); }
  // `target` is resolved from the directory at `level`, where the link is made. The assertion
  // returns before the link is noted, so the destructor tries to remove only links that exist.
  void Symlink(int level, const std::string& name, const std::string& target) {
    ASSERT_EQ(::symlinkat(target.c_str(), fds_[level].get(), name.c_str()), 0)
        << std::strerror(errno);
    links_.emplace_back(level, name);
  }

 private:
  std::string parent_;
  std::vector<ScopedFd> fds_;
  std::vector<std::pair<int, std::string>> links_;
};

// A directory path of exactly `length` bytes below `parent`, made on disk.
std::string MakePathOfLength(const std::string& parent, size_t length) {
  // `length` must exceed the parent's by at least 2, for a slash and one letter, as the
  // subtraction is unsigned. The loop adds 201 bytes a time while more than 202 remain, which
  // leaves 2 to 202 for the last segment. That segment thus has 1 to 201 letters, which is neither
  // an empty name nor one too long for the file system.
  std::string path = parent;
  while (length - path.size() > 202) path += "/" + std::string(200, 'L');
  path += "/" + std::string(length - path.size() - 1, 'L');
  std::filesystem::create_directories(path);
  return path;
}

// The plain case from start to end. The argument with a blank and the empty last one show that
// arguments are passed on one by one: output position 4 is "b c" and position 5 is empty, and the
// record holds the same entries.
TEST(LauncherTest, StartsRuntimeBesideItFromItsOwnDirectory) {
  LauncherTree tree;
  tree.AddRuntime(tree.RuntimeAt(0), kGoodReport);
  ProcessResult r = tree.Run({"a", "b c", ""});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, (Head(tree.exe) + Checks({tree.Candidate(0)}) +
                    Launch{tree.start,
                           tree.exe,
                           tree.app,
                           tree.app,
                           tree.Candidate(0),
                           {"setup.bin", "a", "b c", ""}}
                        .Text()));
  EXPECT_EQ(tree.Recorded(),
            (Record(tree.RuntimeAt(0), tree.app, {"-jar", "setup.bin", "a", "b c", ""})));
}

// Puts one report after another beside the launcher and expects it to run or to be passed over.
// Parts of the number are compared as numbers: 17.0.10 is later than 17.0.6 although it sorts
// before it as text.
TEST(LauncherTest, VersionReportDecides) {
  // Exactly one full piece. With 1023 letters in front, "openjdk version" opens the second piece
  // and counts. With 1022, the first piece takes the "o" as well, the second begins with "penjdk",
  // and the report is rejected.
  const std::string notice(1023, 'x');
  struct Case {
    const char* label;
    std::string report;
    bool accepted;
  } cases[] = {
      {"openjdk 17.0.6", kGoodReport, true},
      {"java 17.0.6", "java version \"17.0.6\" 2023-01-17 LTS\nJava(TM) SE Runtime\n", true},
      {"17.0.5", "openjdk version \"17.0.5\" 2022-10-18\n", false},
      {"17.0.10 numeric", "openjdk version \"17.0.10\" 2024-01-16\n", true},
      {"17.0.6.1", "openjdk version \"17.0.6.1\" 2023-02-01\n", true},
      {"17.0.7", "openjdk version \"17.0.7\" 2023-04-18\n", true},
      {"17.0_7", "java version \"17.0_7\"\n", true},
      {"17.0_3", "java version \"17.0_3\"\n", false},
      {"bare 17", "openjdk version \"17\" 2021-09-14\n", true},
      {"17.0 quote date", "openjdk version \"17.0\" 2021-09-14\n", true},
      {"17.0 quote line end", "openjdk version \"17.0\"\n", false},
      {"18", "openjdk version \"18\" 2022-03-22\n", true},
      {"21.0.1", "openjdk version \"21.0.1\" 2023-10-17\n", true},
      {"11.0.20", kOldReport, false},
      {"1.8.0_392", "openjdk version \"1.8.0_392\"\n", false},
      {"not a number", "openjdk version \"nan\"\n", false},
      {"notice first", "Picked up JAVA_TOOL_OPTIONS: -Xmx1g\n" + std::string(kGoodReport), true},
      {"no quote decides", "openjdk version 17.0.6\nopenjdk version \"17.0.6\"\n", false},
      {"other prefix", "openjdk full version \"17.0.6+10\"\n", false},
      {"prefix case", "OpenJDK version \"17.0.6\"\n", false},
      // A line longer than 1023 bytes is read in pieces, each a line of its own.
      {"piece starts a line", notice + kGoodReport, true},
      {"piece inside a line", notice.substr(1) + kGoodReport, false},
      {"empty report", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LauncherTree tree;
    tree.AddRuntime(tree.RuntimeAt(0), c.report);
    ProcessResult r = tree.Run();
    if (c.accepted) {
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(r.out,
                (Head(tree.exe) + Checks({tree.Candidate(0)}) +
                 Launch{tree.start, tree.exe, tree.app, tree.app, tree.Candidate(0), {"setup.bin"}}
                     .Text()));
      EXPECT_EQ(tree.Recorded(), (Record(tree.RuntimeAt(0), tree.app, {"-jar", "setup.bin"})));
    } else {
      // A rejected runtime does not end the search. The three higher levels are still checked and
      // fail because nothing is there, and with the switch off the launcher then gives up without
      // looking at JAVA_HOME or PATH.
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(
          r.out,
          (Head(tree.exe) +
           Checks({tree.Candidate(0), tree.Candidate(1), tree.Candidate(2), tree.Candidate(3)}) +
           kNoRuntime));
      EXPECT_EQ(tree.Recorded(), "(not run)");
    }
    // The probe's standard error goes into the launcher's pipe, so none of the report may show up
    // on the launcher's own.
    EXPECT_EQ(r.err, "");
  }
}

// Here the candidate exists, so the check for its presence passes, and it has to be turned down
// later: the exec fails or the pipe closes without a version line. Either way the search goes on
// to the next level.
TEST(LauncherTest, CandidatesThatCannotAnswerAreRejected) {
  // Would be accepted if it could run, so in the "not executable" case the mode alone causes the
  // rejection.
  const std::string good_script = "#!/bin/sh\necho 'openjdk version \"17.0.6\"' >&2\n";
  struct Case {
    const char* label;
    // A plain function pointer, so the lambdas cannot capture anything and get the script as a
    // parameter.
    void (*make)(const std::string& java, const std::string& good_script);
    std::string printed;  // what the probe itself writes to standard output
  } cases[] = {
      {"a directory",
       [](const std::string& java, const std::string&) {
         std::filesystem::create_directories(java);
       },
       ""},
      {"not executable",
       [](const std::string& java, const std::string& script) { WriteFile(java, script, 0644); },
       ""},
      {"interpreter missing",
       [](const std::string& java, const std::string&) {
         WriteFile(java, "#!/nonexistent/sh\n", 0755);
       },
       ""},
      // Only the standard error is read; the standard output is the launcher's own.
      {"report on stdout",
       [](const std::string& java, const std::string&) {
         WriteFile(java, "#!/bin/sh\necho 'openjdk version \"17.0.6\"'\n", 0755);
       },
       "openjdk version \"17.0.6\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LauncherTree tree;
    c.make(tree.RuntimeAt(0), good_script);
    ProcessResult r = tree.Run();
    EXPECT_EQ(r.exit_code, 1);
    // What the probe prints lands between its own check line and the next. The launcher flushes
    // its output before the fork, and with nothing on the pipe it has to wait until the probe ends
    // before it can go on.
    EXPECT_EQ(r.out,
              (Head(tree.exe) + Checks({tree.Candidate(0)}) + c.printed +
               Checks({tree.Candidate(1), tree.Candidate(2), tree.Candidate(3)}) + kNoRuntime));
    EXPECT_EQ(r.err, "");
  }
}

TEST(LauncherTest, RelativeCandidatesInOrderFirstAcceptedWins) {
  for (int level = 0; level < 4; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    LauncherTree tree;
    tree.AddRuntime(tree.RuntimeAt(level), kGoodReport);
    // A second good runtime one level further up shows that the search stops at the first: its
    // check line must be absent, and the record must name the nearer one. Level 3 has no level
    // above it to use.
    if (level < 3) tree.AddRuntime(tree.RuntimeAt(level + 1), kGoodReport);
    ProcessResult r = tree.Run();
    std::vector<std::string> checked;
    for (int i = 0; i <= level; ++i) checked.push_back(tree.Candidate(i));
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(
        r.out,
        (Head(tree.exe) + Checks(checked) +
         Launch{tree.start, tree.exe, tree.app, tree.app, tree.Candidate(level), {"setup.bin"}}
             .Text()));
    EXPECT_EQ(tree.Recorded(), (Record(tree.RuntimeAt(level), tree.app, {"-jar", "setup.bin"})));
  }
}

// Two sources of location are kept apart here. The search starts from /proc/self/exe, so the
// candidate is the same in all cases, while argument 0 alone decides the new working directory and
// the archive name.
TEST(LauncherTest, ArgumentZeroDecidesDirectoryAndArchiveName) {
  LauncherTree tree;
  tree.AddRuntime(tree.RuntimeAt(0), kGoodReport);
  std::filesystem::create_directories(tree.root + "/links");
  std::filesystem::create_symlink(tree.exe, tree.root + "/links/inst");
  // Start directory for the relative case. The last slash of y/app//setup.bin is at offset 6, so
  // the six bytes y/app/ are kept and the launcher changes to <x>/y/app/. For /setup.bin that
  // offset is 0, and the launcher keeps one byte to get "/".
  const std::string x = tree.root + "/w/x";
  struct Case {
    const char* label;
    std::string program;  // what is started
    std::string argv0;    // empty: the program as typed
    std::string cwd;
    std::optional<std::string> path_env;
    std::optional<std::string> chdir_to;
    std::string new_cwd;
    std::string archive;
  } cases[] = {
      {"absolute", tree.exe, "", tree.start, {}, tree.app, tree.app, "setup.bin"},
      {"dot slash", "./setup.bin", "", tree.app, {}, tree.app + "/.", tree.app, "setup.bin"},
      {"relative, doubled slash kept",
       "y/app//setup.bin",
       "",
       x,
       {},
       x + "/y/app/",
       tree.app,
       "setup.bin"},
      {"symbolic link",
       tree.root + "/links/inst",
       "",
       tree.start,
       {},
       tree.root + "/links",
       tree.root + "/links",
       "inst"},
      // The bare name would not lead back to this file from the start directory.
      {"found through PATH",
       "setup.bin",
       "",
       tree.start,
       tree.app + ":/usr/bin:/bin",
       {},
       tree.start,
       tree.exe},
      {"root directory", tree.exe, "/setup.bin", tree.start, {}, "/", "/", "setup.bin"},
      {"directory missing",
       tree.exe,
       "/nonexistent/dir/setup.bin",
       tree.start,
       {},
       "/nonexistent/dir",
       tree.start,
       "setup.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // All cases share one tree, so an old record must go first, or a run that started nothing
    // could pass on its predecessor's log.
    std::filesystem::remove(tree.log);
    ProcessOptions options = tree.Options();
    options.cwd = c.cwd;
    if (c.path_env) options.env["PATH"] = *c.path_env;
    const std::string argv0 = c.argv0.empty() ? c.program : c.argv0;
    // With no separate argument 0 the program is started directly. That is needed for the PATH
    // case, where the bare name itself has to be looked up.
    ProcessResult r = c.argv0.empty() ? RunProcess({c.program}, options)
                                      : tree.RunAs(c.program, c.argv0, {}, options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out,
              (Head(tree.exe) + Checks({tree.Candidate(0)}) +
               Launch{c.cwd, argv0, c.chdir_to, c.new_cwd, tree.Candidate(0), {c.archive}}.Text()));
    EXPECT_EQ(tree.Recorded(), (Record(tree.RuntimeAt(0), c.new_cwd, {"-jar", c.archive})));
  }
}

// Covers the rewriting in fillRuntimeArguments: it touches the last argument alone, when that is
// relative and holds ".ioc" anywhere. The start directory is put in front as text, so
// "../p/demo.ioc" keeps its dots and the file need not exist.
TEST(LauncherTest, LastRelativeProjectFileIsMadeAbsolute) {
  struct Case {
    const char* label;
    const char* launcher_name;
    std::vector<std::string> args;
    std::vector<std::string> list;  // from position 2; "$S" stands for the start directory
  } cases[] = {
      {"last rewritten",
       "setup.bin",
       {"auto.xml", "demo.ioc"},
       {"setup.bin", "auto.xml", "$S/demo.ioc"}},
      {"only the last",
       "setup.bin",
       {"demo.ioc", "auto.xml"},
       {"setup.bin", "demo.ioc", "auto.xml"}},
      {"absolute kept", "setup.bin", {"/abs/demo.ioc"}, {"setup.bin", "/abs/demo.ioc"}},
      {"contains, not ends", "setup.bin", {"demo.iocx"}, {"setup.bin", "$S/demo.iocx"}},
      {"in the middle", "setup.bin", {"x.ioc.bak"}, {"setup.bin", "$S/x.ioc.bak"}},
      {"not normalised", "setup.bin", {"../p/demo.ioc"}, {"setup.bin", "$S/../p/demo.ioc"}},
      {"case matters", "setup.bin", {"demo.IOC"}, {"setup.bin", "demo.IOC"}},
      // The rule is for the user's project files, never for the launcher's own name.
      {"archive name alone", "proj.ioc.bin", {}, {"proj.ioc.bin"}},
      {"archive name not last", "proj.ioc.bin", {"a"}, {"proj.ioc.bin", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LauncherTree tree("", c.launcher_name);
    tree.AddRuntime(tree.RuntimeAt(0), kGoodReport);
    std::vector<std::string> list;
    // The placeholder is replaced just at the front of an entry: "$S/demo.ioc" becomes the start
    // directory followed by "/demo.ioc".
    for (const auto& e : c.list)
      list.push_back(e.rfind("$S", 0) == 0 ? tree.start + e.substr(2) : e);
    ProcessResult r = tree.Run(c.args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out,
              (Head(tree.exe) + Checks({tree.Candidate(0)}) +
               Launch{tree.start, tree.exe, tree.app, tree.app, tree.Candidate(0), list}.Text()));
    // Added after the output has been compared, because Launch already supplies "-jar" at position
    // 1 while the record lists what follows argument 0.
    list.insert(list.begin(), "-jar");
    EXPECT_EQ(tree.Recorded(), Record(tree.RuntimeAt(0), tree.app, list));
  }
}

TEST(LauncherTest, JavaHomeAndPathOnlyWhenSwitchedOn) {
  struct Case {
    const char* label;
    bool relative_runtime;
    // Being set is what counts, not the value: an empty text switches the search on, nullopt
    // leaves it off.
    std::optional<std::string> search_switch;
    std::optional<std::string> java_home;  // "$R" stands for the tree's root
    // Here nullopt removes PATH while an empty text sets it empty. The launcher must treat both as
    // a search without directories.
    std::optional<std::string> path;
    // With a relative runtime present this stays empty, since findRuntime then asks neither
    // JAVA_HOME nor PATH.
    std::vector<std::string> lines;  // after the relative candidates' checks
    // The text given to execv, as formed, with doubled slashes and "./" left in.
    std::string runtime;             // empty: none accepted
  } cases[] = {
      {"switch off", false, std::nullopt, "$R/jh", "$R/p2", {}, ""},
      {"empty switch, home with trailing slash",
       false,
       "",
       "$R/jh/",
       "$R/p2",
       {"Search java from java home ----", "java home ---$R/jh/--",
        "Checking java in $R/jh//bin/java"},
       "$R/jh//bin/java"},
      {"empty PATH fields skipped",
       false,
       "1",
       std::nullopt,
       "::$R/p1::$R/p2:",
       {"Search java from java home ----", "Search java from environment path ----",
        "Checking java in $R/p1/java", "Checking java in $R/p2/java"},
       "$R/p2/java"},
      {"old home, then PATH",
       false,
       "1",
       "$R/old",
       "$R/p2",
       {"Search java from java home ----", "java home ---$R/old--",
        "Checking java in $R/old/bin/java", "Search java from environment path ----",
        "Checking java in $R/p2/java"},
       "$R/p2/java"},
      {"nothing anywhere",
       false,
       "1",
       "$R/none",
       "",
       {"Search java from java home ----", "java home ---$R/none--",
        "Checking java in $R/none/bin/java", "Search java from environment path ----"},
       ""},
      {"PATH unset",
       false,
       "1",
       std::nullopt,
       std::nullopt,
       {"Search java from java home ----", "Search java from environment path ----"},
       ""},
      {"beside first", true, "1", "$R/jh", "$R/p2", {}, "$A/./jre/bin/java"},
      // Probed from the start directory, so run from there after the change of directory.
      {"relative home",
       false,
       "1",
       "jh",
       "",
       {"Search java from java home ----", "java home ---jh--", "Checking java in jh/bin/java"},
       "$S/jh/bin/java"},
      {"relative PATH entry",
       false,
       "1",
       std::nullopt,
       ".",
       {"Search java from java home ----", "Search java from environment path ----",
        "Checking java in ./java"},
       "$S/./java"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LauncherTree tree;
    auto expand = [&](std::string s) {
      for (auto [key, value] : {std::pair<std::string, std::string>{"$R", tree.root},
                                std::pair<std::string, std::string>{"$A", tree.app},
                                std::pair<std::string, std::string>{"$S", tree.start}}) {
        // Both bytes of the key are replaced and the search starts again from the front, so a
        // value must not contain its own key, or the loop would not end.
        for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, 2, value);
      }
      return s;
    };
    if (c.relative_runtime) tree.AddRuntime(tree.RuntimeAt(0), kGoodReport);
    // The full set of fakes is present in every case, so the settings alone decide which is
    // reached. Those under jh and p2 are good, those under old and p1 too old, which forces the
    // search to go past them.
    tree.AddRuntime(tree.root + "/jh/bin/java", kGoodReport);
    tree.AddRuntime(tree.root + "/old/bin/java", kOldReport);
    tree.AddRuntime(tree.root + "/p1/java", kOldReport);
    tree.AddRuntime(tree.root + "/p2/java", kGoodReport);
    // An empty PATH field must not stand for the working directory.
    tree.AddRuntime(tree.start + "/java", kGoodReport);
    // Reached by the relative JAVA_HOME "jh", which counts from the start directory. The launcher
    // has left that directory by the time of the exec, so it must run the absolute form.
    tree.AddRuntime(tree.start + "/jh/bin/java", kGoodReport);
    ProcessOptions options = tree.Options();
    options.env["JLAUNCHER_SEARCH_ENABLE"] = c.search_switch;
    if (c.java_home) options.env["JAVA_HOME"] = expand(*c.java_home);
    // Set in every case, since otherwise the PATH of the test process would be passed down and
    // real runtimes could be probed.
    options.env["PATH"] = c.path ? std::optional(expand(*c.path)) : std::nullopt;
    ProcessResult r = tree.Run({}, options);

    std::string expected = Head(tree.exe);
    if (c.relative_runtime) {
      expected += Checks({tree.Candidate(0)});
    } else {
      expected +=
          Checks({tree.Candidate(0), tree.Candidate(1), tree.Candidate(2), tree.Candidate(3)});
    }
    for (const auto& line : c.lines) expected += expand(line) + "\n";
    if (c.runtime.empty()) {
      EXPECT_EQ(r.exit_code, 1);
      expected += kNoRuntime;
      EXPECT_EQ(tree.Recorded(), "(not run)");
    } else {
      EXPECT_EQ(r.exit_code, 0);
      expected +=
          Launch{tree.start, tree.exe, tree.app, tree.app, expand(c.runtime), {"setup.bin"}}.Text();
      // The fake records the plain name it was created under, while the launcher's text may be
      // "$R/jh//bin/java", so the expected text is resolved to <root>/jh/bin/java first.
      EXPECT_EQ(tree.Recorded(),
                (Record(RealPath(expand(c.runtime)), tree.app, {"-jar", "setup.bin"})));
    }
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
  }
}

TEST(LauncherTest, PathsWithBlanksAndShellCharactersAreTakenLiterally) {
  // One directory name with blanks, a command substitution, both kinds of quotes and a star. The
  // launcher starts programs with execv and not through a shell, so nothing may be expanded or
  // split. The runtime sits at level 1, so the name is also used with ".." behind it.
  LauncherTree tree("dir with blanks $(false) `x` ;'q' \"d\" *");
  tree.AddRuntime(tree.RuntimeAt(1), kGoodReport);
  ProcessResult r = tree.Run({"it's $HOME"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(
      r.out,
      (Head(tree.exe) + Checks({tree.Candidate(0), tree.Candidate(1)}) +
       Launch{
           tree.start, tree.exe, tree.app, tree.app, tree.Candidate(1), {"setup.bin", "it's $HOME"}}
           .Text()));
  EXPECT_EQ(tree.Recorded(),
            (Record(tree.RuntimeAt(1), tree.app, {"-jar", "setup.bin", "it's $HOME"})));
}

// The probe runs the candidate with backslashes made slashes, while the exec
// takes the candidate as formed.
TEST(LauncherTest, ProbeTurnsBackslashesIntoSlashes) {
  LauncherTree tree("back\\slash");
  // A file has to exist at the path as formed, because the launcher looks for it there before it
  // translates the backslash. Its old report would be rejected, so acceptance shows that the other
  // file answered the probe. The record names this one, which shows that the exec did not
  // translate.
  tree.AddRuntime(tree.RuntimeAt(0), kOldReport);
  const std::string translated = tree.root + "/back/slash/w/x/y/app/jre/bin/java";
  tree.AddRuntime(translated, kGoodReport);
  ProcessResult r = tree.Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(
      r.out,
      (Head(tree.exe) + Checks({tree.Candidate(0)}) +
       Launch{tree.start, tree.exe, tree.app, tree.app, tree.Candidate(0), {"setup.bin"}}.Text()));
  EXPECT_EQ(tree.Recorded(), (Record(tree.RuntimeAt(0), tree.app, {"-jar", "setup.bin"})));
}

// Without /proc/self/exe the launcher directory is "." and the candidates are
// relative to the start directory; the runtime that was probed there is the
// one that runs after the change of directory.
TEST(LauncherTest, WithoutProcSearchesFromStartDirectory) {
  // Making a mount namespace takes rights that a build machine may not give, so a trial run
  // decides whether to skip.
  if (!std::filesystem::exists("/usr/bin/unshare") ||
      RunProcess({"/usr/bin/unshare", "-m", "/bin/true"}).exit_code != 0) {
    GTEST_SKIP() << "no mount namespace here";
  }
  LauncherTree tree;
  tree.AddRuntime(tree.start + "/jre/bin/java", kGoodReport);
  // An empty file system over /proc makes readlink fail for the launcher. Status 77 sets a refused
  // mount apart from the launcher's own exit 1. The shell's exec keeps the absolute name as
  // argument 0, so the change into `app` still takes place.
  ProcessResult r =
      RunProcess({"/usr/bin/unshare", "-m", "/bin/sh", "-c",
                  "mount -t tmpfs none /proc || exit 77; exec \"$0\" \"$@\"", tree.exe, "a"},
                 tree.Options());
  if (r.exit_code == 77) GTEST_SKIP() << "no mount namespace here: " << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The empty path gives "." as the directory, and level 0 adds another: "." + "/" + "." +
  // "/jre/bin/java". With the start directory in front that becomes <start>/././jre/bin/java,
  // which still names the probed file after the change of directory.
  EXPECT_EQ(r.out, (Lines({"Check exe path on linux", "FullExe path1 is: ", "Exe path is: .",
                           "Search java from relative path ----"}) +
                    Checks({"././jre/bin/java"}) +
                    Launch{tree.start,
                           tree.exe,
                           tree.app,
                           tree.app,
                           tree.start + "/././jre/bin/java",
                           {"setup.bin", "a"}}
                        .Text()));
  EXPECT_EQ(tree.Recorded(),
            Record(tree.start + "/jre/bin/java", tree.app, {"-jar", "setup.bin", "a"}));
}

TEST(LauncherTest, ExecFailureAfterAcceptedProbe) {
  LauncherTree tree;
  // The runtime stops being executable, then answers the probe: the launcher
  // goes on as soon as it has read the version line.
  tree.AddRuntime(tree.RuntimeAt(0), "",
                  "/bin/chmod a-x " + ShellQuote(tree.RuntimeAt(0)) + "; printf '%s' " +
                      ShellQuote(kGoodReport) + " >&2");
  ProcessResult r = tree.Run({"a"});
  // By the time the exec fails the launcher has already printed its whole plan, so the output is
  // that of a successful run. Just the exit code, the error line and the absent record tell them
  // apart.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out,
            (Head(tree.exe) + Checks({tree.Candidate(0)}) +
             Launch{tree.start, tree.exe, tree.app, tree.app, tree.Candidate(0), {"setup.bin", "a"}}
                 .Text()));
  EXPECT_EQ(r.err, "Exec error: Permission denied\n");
  EXPECT_EQ(tree.Recorded(), "(not run)");
}

// Finished probes are reaped, and a probe that lives on after its report does
// not hold the launcher: it waits for the real run to release it, so a
// launcher that waited for it would only go on after its time-out.
TEST(LauncherTest, ProbesLeaveNoChildrenAndDoNotHoldTheLauncher) {
  LauncherTree tree;
  // Rejected and finished before the next candidate is tried. If it were not reaped, it would
  // appear in the "children=" line of the record.
  tree.AddRuntime(tree.RuntimeAt(0), kOldReport);
  const std::string released = tree.root + "/released";
  const std::string timed_out = tree.root + "/timed-out";
  // After its report the probe lets go of the output and the pipe, then looks for `released` up to
  // 100 times, 0.05 seconds apart. That is about 5 seconds, well within the 60 of the run, so a
  // launcher that waited would leave the `timed_out` file behind rather than be stopped. The real
  // run creates `released` after writing its record.
  tree.AddRuntime(tree.RuntimeAt(1), kGoodReport,
                  "exec >/dev/null 2>&1; i=0\n"
                  "  while [ ! -e " +
                      ShellQuote(released) +
                      " ] && [ $i -lt 100 ]; do /bin/sleep 0.05; i=$((i+1)); done\n"
                      "  [ -e " +
                      ShellQuote(released) + " ] || : > " + ShellQuote(timed_out),
                  ": > " + ShellQuote(released));
  ProcessResult r = tree.Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(timed_out));
  EXPECT_EQ(tree.Recorded(), (Record(tree.RuntimeAt(1), tree.app, {"-jar", "setup.bin"})));
}

// The longest candidate adds 22 bytes to the directory: a slash, "../../.." and "/jre/bin/java". A
// directory of 4073 bytes gives 4095, which fits the 4096-byte buffer with its closing null, and
// 4074 is refused. The refusal comes before the first candidate, so no check line is printed even
// though level 0 would have fitted.
TEST(LauncherTest, LauncherDirectoryLimit) {
  struct Case {
    size_t dir_length;
    bool refused;
  } cases[] = {{4073, false}, {4074, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir_length);
    LauncherTree tree;
    const std::string dir = MakePathOfLength(tree.root + "/long", c.dir_length);
    const std::string exe = dir + "/l";
    LauncherTree::InstallLauncher(exe);
    tree.AddRuntime(dir + "/jre/bin/java", kGoodReport);
    ProcessResult r = RunProcess({exe}, tree.Options());
    if (c.refused) {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.out, Head(exe));
      EXPECT_EQ(r.err,
                "Launcher directory is too long for the runtime search (4074 bytes, at most "
                "4073)\n");
      EXPECT_EQ(tree.Recorded(), "(not run)");
    } else {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(tree.Recorded(), (Record(dir + "/jre/bin/java", dir, {"-jar", "l"})));
    }
  }
}

// The runtime starts in the launcher's directory, but learns where the user
// started it, however the launcher was named and whatever an earlier value
// of the variable said.
TEST(LauncherTest, PassesTheStartDirectoryOn) {
  struct Case {
    const char* label;
    bool absolute;                     // the launcher named by its absolute path
    std::optional<std::string> stale;  // a value already in the environment
  } cases[] = {
      {"relative name", false, std::nullopt},
      {"absolute name", true, std::nullopt},
      {"stale value replaced", false, "/somewhere/else"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LauncherTree tree;
    const std::string seen = tree.root + "/start-dir.txt";
    // The value is written without a newline, so the file can be compared with the directory text
    // as it is.
    tree.AddRuntime(tree.RuntimeAt(0), kGoodReport, "",
                    "printf '%s' \"$TARVENIX_START_DIR\" > " + ShellQuote(seen));
    ProcessOptions options = tree.Options();
    options.env["TARVENIX_START_DIR"] = c.stale;
    // From <root>/start the relative name is ../w/x/y/app/setup.bin, which makes the launcher
    // build its new directory from the start directory. The absolute name takes the other branch.
    const std::string name =
        c.absolute ? tree.exe : std::filesystem::relative(tree.exe, tree.start).string();
    ProcessResult r = RunProcess({name}, options);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Confirms that the runtime did move to `app`. Otherwise the variable could hold the right
    // value simply because the working directory had not changed.
    EXPECT_NE(tree.Recorded().find("cwd " + tree.app + "\n"), std::string::npos) << tree.Recorded();
    EXPECT_EQ(ReadFile(seen), tree.start);
  }
}

TEST(LauncherTest, ProjectFilePathLimit) {
  struct Case {
    size_t total;  // start directory, slash and argument
    bool refused;
  } cases[] = {{4095, false}, {4096, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    LauncherTree tree;
    tree.AddRuntime(tree.RuntimeAt(0), kGoodReport);
    // The 1 stands for the joining slash and the 4 for ".ioc", so start directory, slash and
    // argument add up to exactly `total`. No such file is made, as the launcher only composes the
    // text.
    const std::string arg = std::string(c.total - tree.start.size() - 1 - 4, 'p') + ".ioc";
    ProcessResult r = tree.Run({arg});
    // The refusal comes after the change of directory but before the "Full command" line, so
    // Launch, which would include that line, cannot be used.
    const std::string head =
        Head(tree.exe) + Checks({tree.Candidate(0)}) +
        Lines({"current working dir : " + tree.start, "av[0] " + tree.exe, "chdir to :" + tree.app,
               "New current working dir " + tree.app});
    if (c.refused) {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.out, head);
      EXPECT_EQ(r.err, "Project file path is too long (4096 bytes, at most 4095)\n");
      EXPECT_EQ(tree.Recorded(), "(not run)");
    } else {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(tree.Recorded(), (Record(tree.RuntimeAt(0), tree.app,
                                         {"-jar", "setup.bin", tree.start + "/" + arg})));
    }
  }
}

TEST(LauncherTest, DirectoryToChangeToLimit) {
  LauncherTree tree;
  tree.AddRuntime(tree.RuntimeAt(0), kGoodReport);
  // Start directory, slash and this part make 4096 bytes, one more than the buffer holds beside
  // its closing null. The launcher refuses before it prints "chdir to", so the directory need not
  // exist.
  const std::string dir_part(4096 - tree.start.size() - 1, 'd');
  ProcessResult r = tree.RunAs(tree.exe, dir_part + "/setup.bin", {}, tree.Options());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out,
            (Head(tree.exe) + Checks({tree.Candidate(0)}) +
             Lines({"current working dir : " + tree.start, "av[0] " + dir_part + "/setup.bin"})));
  EXPECT_EQ(r.err, "Directory to change to is too long (4096 bytes, at most 4095)\n");
  EXPECT_EQ(tree.Recorded(), "(not run)");
}

TEST(LauncherTest, RuntimePathLimit) {
  LauncherTree tree;
  tree.AddRuntime(tree.start + "/jh/bin/java", kGoodReport);
  // A relative home that names a short directory with a long text: probed
  // fine, but too long once the start directory is put in front of it.
  std::string home = "jh";
  // Each "/." adds two bytes without leaving the directory: 2 + 2 * 2039 = 4080, and "/bin/java"
  // brings it to 4089, still a path the kernel accepts. A slash and the start directory, which
  // ends in "/start", push it past 4095 wherever the tree lies.
  for (int i = 0; i < 2039; ++i) home += "/.";
  ProcessOptions options = tree.Options();
  options.env["JLAUNCHER_SEARCH_ENABLE"] = "";
  options.env["JAVA_HOME"] = home;
  ProcessResult r = tree.Run({}, options);
  const size_t length = tree.start.size() + 1 + home.size() + strlen("/bin/java");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "Runtime path is too long (" + std::to_string(length) + " bytes, at most 4095)\n");
  EXPECT_NE(r.out.find("Checking java in " + home + "/bin/java\n"), std::string::npos);
  EXPECT_EQ(tree.Recorded(), "(not run)");
}

TEST(LauncherTest, StartDirectoryTooLong) {
  LauncherTree tree;
  tree.AddRuntime(tree.RuntimeAt(0), kGoodReport);
  // 17 levels are 4267 bytes below the start directory, so getcwd cannot fit the name in 4096. The
  // count must agree with the "17" passed to the shell loop, and the object is destroyed before
  // the tree.
  DeepDir deep(tree.start, 17);
  ProcessOptions options = tree.Options();
  // Entered one level at a time: the whole name is too long for a single call.
  ProcessResult r = RunProcess({"/bin/bash", "-c",
                                "cd -P -- \"$1\" || exit 99; for ((i = 0; i < $2; i++)); do "
                                "cd -P -- \"$3\" 2>/dev/null || exit 98; done; exec \"$4\"",
                                "bash", tree.start, "17", DeepDir::Segment(), tree.exe},
                               options);
  EXPECT_EQ(r.exit_code, 1);
  // The launcher reads its start directory after the search, so the check of the accepted runtime
  // is still printed. The search itself works from here because the launcher's own directory is
  // absolute and short.
  EXPECT_EQ(r.out, (Head(tree.exe) + Checks({tree.Candidate(0)})));
  EXPECT_EQ(r.err, "Working directory is too long (4096 bytes or more)\n");
  EXPECT_EQ(tree.Recorded(), "(not run)");
}

TEST(LauncherTest, NewWorkingDirectoryTooLong) {
  LauncherTree tree;
  tree.AddRuntime(tree.RuntimeAt(0), kGoodReport);
  // start/lnk leads, through a second link halfway down, to a directory whose
  // full name is longer than 4095 bytes, while each link text stays short.
  DeepDir deep(tree.root, 20);
  // Each link text has to stay below 4096 bytes by itself. This one has 2509, and the one in the
  // start directory 3 + 2509 + 5 = 2517, while together they lead 20 levels down, 5020 bytes below
  // the root.
  deep.Symlink(10, "next", DeepDir::Relative(10, 20));
  std::filesystem::create_symlink("../" + DeepDir::Relative(0, 10) + "/next", tree.start + "/lnk");
  ProcessResult r = tree.RunAs(tree.exe, "lnk/setup.bin", {}, tree.Options());
  EXPECT_EQ(r.exit_code, 1);
  // The change of directory succeeds, as the name used for it is short. Reading the name back is
  // what fails, so "chdir to" is the last line.
  EXPECT_EQ(r.out, (Head(tree.exe) + Checks({tree.Candidate(0)}) +
                    Lines({"current working dir : " + tree.start, "av[0] lnk/setup.bin",
                           "chdir to :" + tree.start + "/lnk"})));
  EXPECT_EQ(r.err, "Working directory is too long (4096 bytes or more)\n");
  EXPECT_EQ(tree.Recorded(), "(not run)");
}

TEST(LauncherTest, StartDirectoryRemovedDuringSearch) {
  LauncherTree tree;
  const std::string gone = tree.start + "/gone";
  std::filesystem::create_directories(gone);
  // The report stays empty and the probe prints the version itself after the rmdir, so the
  // directory is certain to be gone before the launcher can accept the runtime and ask where it
  // stands.
  tree.AddRuntime(
      tree.RuntimeAt(0), "",
      "/bin/rmdir " + ShellQuote(gone) + "; printf '%s' " + ShellQuote(kGoodReport) + " >&2");
  ProcessOptions options = tree.Options();
  options.cwd = gone;
  ProcessResult r = tree.Run({}, options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, (Head(tree.exe) + Checks({tree.Candidate(0)})));
  EXPECT_EQ(r.err, "Cannot read the working directory: No such file or directory\n");
  EXPECT_EQ(tree.Recorded(), "(not run)");
}

ProcessOptions RealRuntimeOptions(const std::string& cwd) {
  ProcessOptions options;
  options.cwd = cwd;
  options.timeout_seconds = 120;
  // The last three make a real runtime take extra options and print a notice about them on
  // standard error, where the demo test expects nothing. The first two would change the runtime
  // search.
  for (const char* name : {"JLAUNCHER_SEARCH_ENABLE", "JAVA_HOME", "JAVA_TOOL_OPTIONS",
                           "_JAVA_OPTIONS", "JDK_JAVA_OPTIONS"}) {
    options.env[name] = std::nullopt;
  }
  return options;
}

// What the program in the archive prints about itself: the archive name it was opened by, its
// working directory and its arguments. The count comes first, so an argument too many or too few
// shows up as well.
std::string ChainProbeLines(const std::string& archive, const std::string& cwd,
                            const std::vector<std::string>& args) {
  std::string out = Lines({"ChainProbe archive " + archive, "ChainProbe cwd " + cwd,
                           "ChainProbe args " + std::to_string(args.size())});
  for (size_t i = 0; i < args.size(); ++i) {
    out += "ChainProbe arg[" + std::to_string(i) + "] " + args[i] + "\n";
  }
  return out;
}

// The runtime opens the archive appended to the launcher and runs it with the
// user's arguments, from the launcher's directory.
TEST(LauncherChainTest, DemoRunsAppendedArchiveOnBundledRuntime) {
  const std::string demo = RealPath(DistPath("launcher-chain-demo"));
  const std::string dist = Dirname(demo);
  TempDir cwd;
  // Differs from the directory of the demo, so the working directory reported by the program shows
  // that the launcher moved.
  const std::string start = RealPath(cwd.path());
  ProcessResult r = RunProcess({demo, "a", "b"}, RealRuntimeOptions(start));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(
      r.out,
      (Head(demo) + Checks({dist + "/./jre/bin/java"}) +
       Launch{start, demo, dist, dist, dist + "/./jre/bin/java", {"launcher-chain-demo", "a", "b"}}
           .Text() +
       ChainProbeLines("launcher-chain-demo", dist, {"a", "b"})));
}

// Started through PATH, or under a name that holds ".ioc" without arguments,
// the runtime must still be handed a name that opens this very file.
TEST(LauncherChainTest, ArchiveNameLeadsBackToTheLauncherFile) {
  const std::string dist = Dirname(RealPath(DistPath("launcher-chain-demo")));
  TempDir tmp;
  const std::string root = RealPath(tmp.path());
  std::filesystem::create_directories(root + "/bin");
  std::filesystem::create_directories(root + "/start");
  // The copied launcher finds the real runtime beside it at level 0 through this link, without
  // copying the whole runtime.
  std::filesystem::create_directory_symlink(dist + "/jre", root + "/bin/jre");
  const std::string demo = root + "/bin/demo.ioc.bin";
  // A copy, so that /proc/self/exe gives this name and not the one in the dist directory. The
  // archive behind the program's last byte is copied with it.
  WriteFile(demo, ReadFile(DistPath("launcher-chain-demo")), 0755);
  struct Case {
    const char* label;
    std::string program;
    std::string archive;
    std::string cwd;
  } cases[] = {
      {"through PATH", "demo.ioc.bin", demo, root + "/start"},
      {"absolute, no arguments", demo, "demo.ioc.bin", root + "/bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ProcessOptions options = RealRuntimeOptions(root + "/start");
    options.env["PATH"] = root + "/bin:/usr/bin:/bin";
    ProcessResult r = RunProcess({c.program}, options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The program's first line must follow directly on position 2, so this also shows that the
    // archive name is the last argument. With the start directory wrongly put in front of
    // "demo.ioc.bin", neither part would match.
    EXPECT_NE(r.out.find("-args[2] " + c.archive + "\n" + ChainProbeLines(c.archive, c.cwd, {})),
              std::string::npos)
        << r.out;
  }
}

TEST(LauncherChainTest, MachineJdkAcceptedThroughJavaHome) {
  LauncherTree tree;
  const std::string demo = tree.app + "/demo";
  WriteFile(demo, ReadFile(DistPath("launcher-chain-demo")), 0755);
  const std::string java = JdkPath("bin/java");
  // Taking two names off <home>/bin/java gives the directory for JAVA_HOME. The launcher appends
  // "/bin/java" again, so its candidate is the same text as `java`.
  const std::string home = Dirname(Dirname(java));
  ProcessOptions options = RealRuntimeOptions(tree.start);
  options.env["JLAUNCHER_SEARCH_ENABLE"] = "1";
  options.env["JAVA_HOME"] = home;
  // No runtime lies beside this copy, so all four relative levels fail before JAVA_HOME is asked.
  // The project file checks the rewriting with a real runtime: the program must receive
  // <start>/x.ioc.
  ProcessResult r = RunProcess({demo, "x.ioc"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(
      r.out,
      (Head(demo) +
       Checks({tree.Candidate(0), tree.Candidate(1), tree.Candidate(2), tree.Candidate(3)}) +
       Lines({"Search java from java home ----", "java home ---" + home + "--"}) + Checks({java}) +
       Launch{tree.start, demo, tree.app, tree.app, java, {"demo", tree.start + "/x.ioc"}}.Text() +
       ChainProbeLines("demo", tree.app, {tree.start + "/x.ioc"})));
}

}  // namespace
}  // namespace tarvenix
