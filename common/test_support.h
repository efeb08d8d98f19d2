#ifndef COMMON_TEST_SUPPORT_H_
#define COMMON_TEST_SUPPORT_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvenix::test {

// Paths of the source tree and of the build, fixed when the tests are built.
std::string SourcePath(const std::string& relative);  // TARVENIX_SOURCE_DIR/relative
std::string BinPath(const std::string& name);         // build/bin/name
std::string DistPath(const std::string& name);        // build/dist/name
std::string JdkPath(const std::string& relative);     // the JDK's home/relative

// A fresh directory under $TMPDIR (or /tmp), removed with its contents when
// destroyed. Symbolic links inside are removed, never followed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string Path(const std::string& relative) const;

 private:
  std::string path_;
};

// Removes `path` and everything below it, without following symbolic links.
void RemoveTree(const std::string& path);

// Writes a file, making its parent directories; fails the current test on error.
void WriteFile(const std::string& path, const std::string& data, int mode = 0644);
std::string ReadFile(const std::string& path);

// Whether anything is at `path`, a dangling symbolic link included.
bool Exists(const std::string& path);
// The names in `dir` (without "." and ".."), sorted; fails the current test
// when `dir` cannot be read, so that "no files left" cannot pass on a
// directory that was never there.
std::vector<std::string> Entries(const std::string& dir);

struct ProcessResult {
  int exit_code = -1;  // exit status, or 128 + signal number when killed
  std::string out;
  std::string err;
};

// The status and both streams, for a failed expectation's message.
std::string Describe(const ProcessResult& r);

// The lines of a run's error stream without the notice a Java runtime prints
// when JAVA_TOOL_OPTIONS is set (tests set it to isolate the home directory).
std::vector<std::string> ErrLines(const std::string& err);

struct ProcessOptions {
  std::string cwd;                   // empty: the test's working directory
  std::optional<std::string> input;  // fed to stdin, then closed; none: /dev/null
  // Variables to set ("NAME" -> value) or, with nullopt, to remove.
  std::map<std::string, std::optional<std::string>> env;
  bool clear_env = false;  // start from an empty environment
  int timeout_seconds = 300;
};

// Runs argv[0] (a path, or a name searched in the PATH of the environment it
// gets) directly, no shell, and collects its output. A program that cannot be
// run ends with 127 and the reason on `err` (126: its `cwd` cannot be entered).
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// Sets an environment variable of this process for one scope (nullopt:
// removes it), and puts back what was there before.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> before_;
};

}  // namespace tarvenix::test

#endif  // COMMON_TEST_SUPPORT_H_
