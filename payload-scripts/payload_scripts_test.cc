// The payload's shell scripts, run as the installer and the user run them: by
// their absolute paths, from installation directories whose names need quoting.

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"

namespace tarvenix {
namespace {

namespace fs = std::filesystem;
using test::ProcessOptions;
using test::ProcessResult;
using test::RunProcess;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kEntryName[] = "com-bv-lumivane-maingui-Tarvenix.desktop";
constexpr time_t kOldTime = 978307200;  // 2001-01-01

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Copies the script `name` to `dir`, executable as the installer leaves it.
std::string InstallScript(const std::string& name, const fs::path& dir) {
  fs::create_directories(dir);
  std::string path = dir / name;
  test::WriteFile(path, test::ReadFile(test::SourcePath("payload-scripts/" + name)), 0755);
  return path;
}

int Mode(const fs::path& path) {
  struct stat st;
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

time_t ModificationTime(const fs::path& path) {
  struct stat st;
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mtime;
}

// A small runtime tree: a "bin/java" that is not executable yet, a file with
// an unusual mode and an old time, a read-only file and a relative link.
void MakeFakeJre(const fs::path& jre, const std::string& java_script) {
  test::WriteFile(jre / "bin/java", java_script, 0644);
  test::WriteFile(jre / "lib/modules", "modules", 0640);
  test::WriteFile(jre / "legal/LICENSE", "licence", 0444);
  fs::create_symlink("modules", jre / "lib/link");
  timespec times[2] = {{kOldTime, 0}, {kOldTime, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (jre / "lib/modules").c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// The copy of MakeFakeJre's tree at `jre` kept modes, times and links.
void ExpectCopyOfFakeJre(const fs::path& jre) {
  EXPECT_EQ(test::ReadFile(jre / "lib/modules"), "modules");
  EXPECT_EQ(Mode(jre / "lib/modules"), 0640);
  EXPECT_EQ(ModificationTime(jre / "lib/modules"), kOldTime);
  EXPECT_EQ(Mode(jre / "legal/LICENSE"), 0444);
  EXPECT_TRUE(fs::is_symlink(jre / "lib/link"));
  EXPECT_EQ(fs::read_symlink(jre / "lib/link"), "modules");
}

// --- Desktop entry reading, by the rules of the desktop entry format. ---

// Undoes the escapes of a string value: \s \n \t \r \\.
std::string UnescapeString(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    char c = value[++i];
    switch (c) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += '\\', out += c;  // not a string escape: left for the Exec quoting
    }
  }
  return out;
}

// Splits an unescaped Exec value into its arguments: double-quoted arguments
// with \" \` \$ \\ inside, unquoted ones free of reserved characters, %% for a
// literal percent sign. Anything else fails the test.
std::vector<std::string> SplitExec(const std::string& exec) {
  static const std::string kReserved = " \t\n\"'\\><~|&;$*?#()`";
  std::vector<std::string> args;
  size_t i = 0;
  while (i < exec.size()) {
    if (exec[i] == ' ') {
      ++i;
      continue;
    }
    std::string arg;
    if (exec[i] == '"') {
      for (++i; i < exec.size() && exec[i] != '"'; ++i) {
        if (exec[i] == '\\') {
          ++i;
          if (i == exec.size() || std::string("\"`$\\").find(exec[i]) == std::string::npos) {
            ADD_FAILURE() << "undefined escape in quoted argument: " << exec;
            return {};
          }
        } else if (std::string("\"`$").find(exec[i]) != std::string::npos) {
          ADD_FAILURE() << "unescaped " << exec[i] << " in quoted argument: " << exec;
          return {};
        }
        arg += exec[i];
      }
      if (i == exec.size()) {
        ADD_FAILURE() << "unterminated quote: " << exec;
        return {};
      }
      ++i;
      if (i < exec.size() && exec[i] != ' ') {
        ADD_FAILURE() << "quoted argument not followed by a space: " << exec;
        return {};
      }
    } else {
      for (; i < exec.size() && exec[i] != ' '; ++i) {
        if (kReserved.find(exec[i]) != std::string::npos) {
          ADD_FAILURE() << "reserved character " << exec[i] << " outside quotes: " << exec;
          return {};
        }
        arg += exec[i];
      }
    }
    std::string expanded;
    for (size_t k = 0; k < arg.size(); ++k) {
      if (arg[k] != '%') {
        expanded += arg[k];
      } else if (k + 1 < arg.size() && arg[k + 1] == '%') {
        expanded += '%';
        ++k;
      } else {
        ADD_FAILURE() << "field code in " << exec;
        return {};
      }
    }
    args.push_back(expanded);
  }
  return args;
}

TEST(DesktopEntryReadingTest, FollowsTheFormatsExamples) {
  // The format's own examples: four backslashes for one in a quoted argument,
  // two for a dollar sign.
  EXPECT_THAT(SplitExec(UnescapeString(R"("a\\\\b" "c\\$d" e%%f)")),
              ElementsAre("a\\b", "c$d", "e%f"));
}

TEST(SetupDesktopEntryTest, EntryStartsTheProductFromAnyDirectory) {
  const char* const dir_names[] = {
      "Tarvenix",
      "Tarvenix 6.18 (copy)",
      R"(in st $HOME "q" 'a' 100% b\s `c`)",
      "all <>~|&;*?# reserved",
  };
  for (const char* dir_name : dir_names) {
    SCOPED_TRACE(dir_name);
    test::TempDir root;
    fs::path home = root.Path("home");
    fs::create_directories(home);
    std::string dir = fs::path(root.path()) / dir_name;
    std::string script = InstallScript("setup_desktop_entry.sh", dir);

    ProcessOptions options;
    options.env["HOME"] = home.string();
    ProcessResult r = RunProcess({script}, options);
    ASSERT_EQ(r.exit_code, 0) << r.err;

    fs::path installed = home / ".local/share/applications" / kEntryName;
    EXPECT_THAT(Entries(dir), ElementsAre("setup_desktop_entry.sh")) << "its own copy is removed";
    EXPECT_THAT(Entries(root.path()), ::testing::UnorderedElementsAre(dir_name, "home"));
    EXPECT_THAT(Entries(home / ".local/share/applications"), ElementsAre(kEntryName));

    ProcessResult valid = RunProcess({"desktop-file-validate", installed});
    EXPECT_EQ(valid.exit_code, 0) << valid.out << valid.err;
    EXPECT_THAT(valid.out + valid.err, ::testing::Not(::testing::HasSubstr("error")));

    std::vector<std::string> lines = Lines(test::ReadFile(installed));
    ASSERT_GE(lines.size(), 9u);
    EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 7),
                ElementsAre("[Desktop Entry]", "Encoding=UTF-8", "Version=1.0", "Name=Tarvenix",
                            "Comment=Tarvenix Interpreter", "Terminal=false", "Type=Application"));
    ASSERT_TRUE(lines[7].starts_with("Icon=")) << lines[7];
    ASSERT_TRUE(lines[8].starts_with("Exec=")) << lines[8];
    EXPECT_EQ(UnescapeString(lines[7].substr(5)), dir + "/help/Tarvenix.png");
    EXPECT_THAT(SplitExec(UnescapeString(lines[8].substr(5))),
                ElementsAre(dir + "/jre/bin/java", "-jar", dir + "/Tarvenix"));
    if (dir_name == dir_names[0]) {
      // Nothing to quote: the plain form.
      EXPECT_EQ(lines[8], "Exec=" + dir + "/jre/bin/java -jar " + dir + "/Tarvenix");
    }
  }
}

TEST(SetupDesktopEntryTest, FailsWhenTheEntryCannotBeInstalled) {
  test::TempDir root;
  test::WriteFile(root.Path("home/.local"), "not a directory");
  std::string dir = root.Path("Tarvenix");
  std::string script = InstallScript("setup_desktop_entry.sh", dir);
  ProcessOptions options;
  options.env["HOME"] = root.Path("home");
  ProcessResult r = RunProcess({script}, options);
  EXPECT_NE(r.exit_code, 0) << r.err;
  EXPECT_THAT(Entries(dir), ElementsAre("setup_desktop_entry.sh")) << "its own copy is removed";
}

TEST(CopyJreTest, CopiesTheRuntimeBesideTheInstallerIntoTheInstallation) {
  test::TempDir root;
  fs::path setup_dir = root.Path("setup dir");
  MakeFakeJre(setup_dir / "jre", "#!/bin/sh\n");
  fs::path install = root.Path("my inst (1) $x");
  std::string script = InstallScript("copy_jre.sh", install / "Uninstaller");
  ProcessOptions options;
  options.cwd = setup_dir;

  // The second run is a reinstallation over the first one's runtime.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    ProcessResult r = RunProcess({script}, options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(Lines(r.out),
                ElementsAre("COPY JRE.....", "DIR=  " + (install / "Uninstaller").string(),
                            "MYPWD=  " + setup_dir.string()));
    ExpectCopyOfFakeJre(install / "jre");
    EXPECT_EQ(Mode(install / "jre/bin/java") & 0111, 0111) << "java made executable";
    EXPECT_THAT(Entries(install / "jre"), ElementsAre("bin", "legal", "lib"));
    EXPECT_THAT(Entries(install), ElementsAre("Uninstaller", "jre"));
  }
}

TEST(CopyJreTest, FailsWithoutARuntimeInTheCurrentDirectory) {
  test::TempDir root;
  fs::path install = root.Path("inst");
  std::string script = InstallScript("copy_jre.sh", install / "Uninstaller");
  ProcessOptions options;
  options.cwd = root.path();
  ProcessResult r = RunProcess({script}, options);
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(Lines(r.out),
              ElementsAre("COPY JRE.....", "DIR=  " + install.string() + "/Uninstaller",
                          "MYPWD=  " + root.path()));
  EXPECT_THAT(Entries(install), ElementsAre("Uninstaller"));
}

// An installation whose runtime's "java" records how it was started, keeps a
// copy of the runtime it was started from (which is gone once the script
// has ended) and ends with a status of its own.
struct Installation {
  Installation() {
    fs::create_directories(tmp);
    MakeFakeJre(dir / "jre",
                "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$RECORD\"\n"
                "cp -R -P -p \"$(dirname \"$0\")/..\" \"$SNAPSHOT\"\nexit 5\n");
    fs::permissions(dir / "jre/bin/java",
                    fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
    script = InstallScript("uninstall.sh", dir / "Uninstaller");
  }

  ProcessResult Run() {
    ProcessOptions options;
    options.env["TMPDIR"] = tmp.string();
    options.env["RECORD"] = record;
    options.env["SNAPSHOT"] = snapshot;
    options.cwd = root.path();
    return RunProcess({script}, options);
  }

  test::TempDir root;
  fs::path dir = root.Path("my inst (2) 'x'");
  fs::path tmp = root.Path("t mp");  // TMPDIR
  std::string record = root.Path("record");
  std::string snapshot = root.Path("snapshot");  // the runtime as the uninstaller saw it
  std::string script;
};

// The uninstaller runs on a copy of the runtime, which is removed once it has
// ended: eleven uninstallations used to leave some 400 MB behind.
TEST(UninstallTest, RunsTheUninstallerOnACopyOfTheRuntimeAndRemovesIt) {
  Installation inst;
  ProcessResult r = inst.Run();
  EXPECT_EQ(r.exit_code, 5) << "the uninstaller's status: " << r.err;
  std::vector<std::string> out = Lines(r.out);
  ASSERT_EQ(out.size(), 2u) << r.out;
  EXPECT_EQ(out[0], "src_dir =  " + (inst.dir / "Uninstaller").string());
  const std::string prefix = "tmp_dir= " + inst.tmp.string() + "/";
  ASSERT_TRUE(out[1].starts_with(prefix)) << out[1];
  const std::string made = out[1].substr(prefix.size());
  EXPECT_TRUE(std::regex_match(made, std::regex("qxuninst-[A-Za-z0-9]{10}"))) << made;
  fs::path copy = inst.tmp / made;
  EXPECT_THAT(Lines(test::ReadFile(inst.record)),
              ElementsAre((copy / "jre/bin/java").string(), "-jar",
                          (inst.dir / "Uninstaller/uninstaller.jar").string()));
  ExpectCopyOfFakeJre(inst.snapshot);
  EXPECT_THAT(Entries(inst.tmp), IsEmpty()) << "the runtime copy was left behind";
}

TEST(UninstallTest, NothingRunsWhenTheRuntimeCannotBeCopied) {
  struct Case {
    const char* label;
    void (*damage)(Installation*);
  };
  const Case cases[] = {
      {"no runtime in the installation",
       [](Installation* inst) { fs::remove_all(inst->dir / "jre"); }},
      {"no temporary directory", [](Installation* inst) { fs::remove_all(inst->tmp); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Installation inst;
    c.damage(&inst);
    ProcessResult r = inst.Run();
    EXPECT_NE(r.exit_code, 0);
    EXPECT_FALSE(fs::exists(inst.record)) << "the uninstaller ran";
    if (fs::exists(inst.tmp)) EXPECT_THAT(Entries(inst.tmp), IsEmpty());
  }
}

}  // namespace
}  // namespace tarvenix
