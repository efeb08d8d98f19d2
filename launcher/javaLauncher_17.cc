// The native head of the installer file: finds a Java runtime of 17.0.6 or
// later, moves to the directory the file was started from and replaces itself
// with "java -jar <this file> <arguments>". The archive sits behind this
// program's last byte, so the runtime opens the very file that is running.
//
// Linked fully static and kept to the C library: it has to start on any
// x86-64 Linux before a runtime has been found.

#include <errno.h>
#include <libgen.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "launcher/version_report.h"

namespace {

// Every path text of the launcher lives in a buffer of this size; a text that
// would need more is refused rather than cut.
constexpr size_t kTextBufferSize = 4096;

__attribute__((format(printf, 1, 2), noreturn)) void refuse(const char* format, ...) {
  // The report lines written so far must come out before the reason.
  fflush(stdout);
  va_list args;
  va_start(args, format);
  vfprintf(stderr, format, args);
  va_end(args);
  fputc('\n', stderr);
  exit(1);
}

void readWorkingDirectory(char* buffer) {
  if (getcwd(buffer, kTextBufferSize) != nullptr) return;
  if (errno == ERANGE || errno == ENAMETOOLONG) {
    refuse("Working directory is too long (%zu bytes or more)", kTextBufferSize);
  }
  refuse("Cannot read the working directory: %s", strerror(errno));
}

// 0 when `candidate` runs and reports 17.0.6 or later on its standard error.
int wrongJavaVersion(const char* candidate) {
  printf("Checking java in %s\n", candidate);
  struct stat status;
  if (stat(candidate, &status) != 0) return -1;

  char* runPath = strdup(candidate);
  if (runPath == nullptr) return -1;
  for (char* c = runPath; *c != '\0'; ++c) {
    if (*c == '\\') *c = '/';
  }
  int report[2];
  if (pipe(report) != 0) {
    free(runPath);
    return -1;
  }
  // Unwritten report lines would otherwise be copied into the child.
  fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    if (report[1] != STDERR_FILENO) {
      dup2(report[1], STDERR_FILENO);
      close(report[1]);
    }
    // The runtime runs in a grandchild: this child ends at once and is reaped
    // below, and the runtime, orphaned, is reaped by init. So no probe is left
    // as a zombie, and one that keeps running after its report cannot hold the
    // launcher up.
    const pid_t runtime = fork();
    if (runtime != 0) _exit(runtime < 0 ? 1 : 0);
    char* const args[] = {runPath, const_cast<char*>("-version"), nullptr};
    execv(runPath, args);
    _exit(127);
  }
  close(report[1]);
  free(runPath);
  if (child < 0) {
    close(report[0]);
    return -1;
  }
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }

  FILE* lines = fdopen(report[0], "r");
  if (lines == nullptr) {
    close(report[0]);
    return -1;
  }
  const int result = tarvenix::launcher::versionReportAccepted(lines);
  fclose(lines);
  return result;
}

// The first accepted runtime at <dir>/{.,..,../..,../../..}<suffix>, as a
// malloc'd text that the caller owns; nullptr when none is accepted.
char* searchJavaInRelativePath(const char* dir, const char* suffix) {
  if (dir == nullptr || suffix == nullptr) return nullptr;
  static const char* const kLevels[] = {".", "..", "../..", "../../.."};
  const size_t longest = strlen(dir) + 1 + strlen(kLevels[3]) + strlen(suffix);
  if (longest >= kTextBufferSize) {
    refuse("Launcher directory is too long for the runtime search (%zu bytes, at most %zu)",
           strlen(dir), kTextBufferSize - 1 - (longest - strlen(dir)));
  }
  char* candidate = static_cast<char*>(malloc(kTextBufferSize));
  if (candidate == nullptr) return nullptr;
  for (const char* level : kLevels) {
    snprintf(candidate, kTextBufferSize, "%s/%s%s", dir, level, suffix);
    if (wrongJavaVersion(candidate) == 0) return candidate;
  }
  free(candidate);
  return nullptr;
}

// The runtime named by JAVA_HOME when it is accepted, as a malloc'd text.
char* searchJavaInJavaHome() {
  puts("Search java from java home ----");
  const char* home = getenv("JAVA_HOME");
  if (home == nullptr) return nullptr;
  printf("java home ---%s--\n", home);
  const size_t size = strlen(home) + 50;
  char* candidate = static_cast<char*>(malloc(size));
  if (candidate == nullptr) return nullptr;
  snprintf(candidate, size, "%s/bin/java", home);
  if (wrongJavaVersion(candidate) == 0) return candidate;
  free(candidate);
  return nullptr;
}

// The first accepted "java" in the directories of `path`, which is cut up in
// place. Empty fields name no directory here, not even the current one.
char* searchJavaInPathEnvironmentVar(char* path) {
  puts("Search java from environment path ----");
  char* rest = nullptr;
  for (char* field = strtok_r(path, ":", &rest); field != nullptr;
       field = strtok_r(nullptr, ":", &rest)) {
    const size_t size = strlen(field) + 50;
    char* candidate = static_cast<char*>(malloc(size));
    if (candidate == nullptr) return nullptr;
    snprintf(candidate, size, "%s/java", field);
    if (wrongJavaVersion(candidate) == 0) return candidate;
    free(candidate);
  }
  return nullptr;
}

// Older kernels start a program with no arguments at all if asked to; the
// launcher then goes on as if argument 0 were empty.
void useEmptyArgumentZeroWhenMissing(int* argc, char*** argv) {
  static char* noArguments[] = {const_cast<char*>(""), nullptr};
  if (*argc < 1 || (*argv)[0] == nullptr) {
    *argc = 1;
    *argv = noArguments;
  }
}

// Room for "java -jar", the arguments and the closing null pointer.
char** allocateRuntimeArguments(int argc) {
  char** newArgv = static_cast<char**>(calloc(static_cast<size_t>(argc) + 5, sizeof(char*)));
  if (newArgv == nullptr) refuse("Out of memory");
  return newArgv;
}

// A copy of PATH for the runtime search to cut up; empty when unset.
char* copyPathVariable() {
  const char* pathValue = getenv("PATH");
  char* pathCopy = strdup(pathValue != nullptr ? pathValue : "");
  if (pathCopy == nullptr) refuse("Out of memory");
  return pathCopy;
}

// Fills `exePath` with this program's own path (empty when /proc cannot tell)
// and returns its directory, kept in `exeScratch`.
const char* readLauncherLocation(char* exePath, char* exeScratch) {
  puts("Check exe path on linux");
  ssize_t exeLength = readlink("/proc/self/exe", exePath, kTextBufferSize - 1);
  if (exeLength < 0) exeLength = 0;
  exePath[exeLength] = '\0';
  printf("FullExe path1 is: %s\n", exePath);
  memcpy(exeScratch, exePath, static_cast<size_t>(exeLength) + 1);
  const char* launcherDir = dirname(exeScratch);
  printf("Exe path is: %s\n", launcherDir);
  return launcherDir;
}

// The runtime delivered beside the launcher or, when the search is switched
// on, the one of JAVA_HOME or PATH; nullptr when none is accepted.
char* findRuntime(const char* launcherDir, bool searchEnabled, char* pathCopy) {
  puts("Search java from relative path ----");
  char* runtime = searchJavaInRelativePath(launcherDir, "/jre/bin/java");
  if (runtime == nullptr && searchEnabled) {
    runtime = searchJavaInJavaHome();
    if (runtime == nullptr) runtime = searchJavaInPathEnvironmentVar(pathCopy);
  }
  return runtime;
}

// A candidate formed from a relative JAVA_HOME or PATH entry, or from "."
// when /proc/self/exe could not be read, was probed from the start
// directory; after the change of directory it would name another file.
char* runtimeFromStartDirectory(char* runtime, const char* startDir) {
  if (runtime[0] == '/') return runtime;
  char* absolute = static_cast<char*>(malloc(kTextBufferSize));
  if (absolute == nullptr) refuse("Out of memory");
  const int length = snprintf(absolute, kTextBufferSize, "%s/%s", startDir, runtime);
  if (length < 0 || static_cast<size_t>(length) >= kTextBufferSize) {
    refuse("Runtime path is too long (%d bytes, at most %zu)", length, kTextBufferSize - 1);
  }
  return absolute;
}

// The change of directory below is for the runtime's sake; what the user
// named relative to where they stand (an options file, a log file, an
// installation path) is resolved by the installer from this variable.
void passStartDirectoryOn(const char* startDir) {
  if (setenv("TARVENIX_START_DIR", startDir, 1) != 0) {
    refuse("Cannot pass the start directory on: %s", strerror(errno));
  }
}

// Changes to the directory of argument 0 and leaves in it the archive name
// the runtime is to open from there.
void moveToArchiveDirectory(char** argv, const char* startDir, char* exePath) {
  char workDir[kTextBufferSize];
  // The runtime takes the archive name relative to the directory the file was
  // started from, which is the name as typed, not the link target.
  char* lastSlash = strrchr(argv[0], '/');
  if (lastSlash != nullptr) {
    const int dirLength = static_cast<int>(lastSlash - argv[0]);
    const int length =
        argv[0][0] == '/'
            ? snprintf(workDir, sizeof workDir, "%.*s", dirLength > 0 ? dirLength : 1, argv[0])
            : snprintf(workDir, sizeof workDir, "%s/%.*s", startDir, dirLength, argv[0]);
    if (length < 0 || static_cast<size_t>(length) >= sizeof workDir) {
      refuse("Directory to change to is too long (%d bytes, at most %zu)", length,
             kTextBufferSize - 1);
    }
    printf("chdir to :%s\n", workDir);
    if (chdir(workDir) != 0) {
      // Not fatal: the next line shows where the launcher stands, and the
      // runtime may still find the archive from there.
    }
    argv[0] = lastSlash + 1;
  } else if (exePath[0] != '\0') {
    // Found through PATH: the bare name would send the runtime looking for
    // the archive in the start directory, so it gets this file's own path.
    argv[0] = exePath;
  }
  readWorkingDirectory(workDir);
  printf("New current working dir %s\n", workDir);
}

// "java -jar" and the arguments, argument 0 being the archive name.
void fillRuntimeArguments(char** newArgv, int argc, char** argv, const char* startDir) {
  newArgv[0] = const_cast<char*>("java");
  newArgv[1] = const_cast<char*>("-jar");
  for (int i = 0; i < argc; ++i) newArgv[i + 2] = argv[i];
  // A relative project file was named from the start directory, which is no
  // longer the working directory. Without user arguments the last entry is the
  // archive name, which already leads to this file from the new directory.
  const char* last = newArgv[argc + 1];
  if (argc > 1 && strstr(last, ".ioc") != nullptr && last[0] != '/') {
    char* absolute = static_cast<char*>(malloc(kTextBufferSize));
    if (absolute == nullptr) refuse("Out of memory");
    const int length = snprintf(absolute, kTextBufferSize, "%s/%s", startDir, last);
    if (length < 0 || static_cast<size_t>(length) >= kTextBufferSize) {
      refuse("Project file path is too long (%d bytes, at most %zu)", length, kTextBufferSize - 1);
    }
    newArgv[argc + 1] = absolute;
  }
  newArgv[argc + 2] = nullptr;
}

// Replaces the launcher with the runtime; returns 1 only when that fails.
int startRuntime(const char* runtime, char** newArgv) {
  printf("Full command: %s\n", runtime);
  for (int i = 0; newArgv[i] != nullptr; ++i) printf("-args[%d] %s\n", i, newArgv[i]);
  fflush(stdout);
  execv(runtime, newArgv);
  perror("Exec error");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  useEmptyArgumentZeroWhenMissing(&argc, &argv);
  char** newArgv = allocateRuntimeArguments(argc);
  const bool searchEnabled = getenv("JLAUNCHER_SEARCH_ENABLE") != nullptr;
  char* pathCopy = copyPathVariable();

  char exePath[kTextBufferSize];
  char exeScratch[kTextBufferSize];
  const char* launcherDir = readLauncherLocation(exePath, exeScratch);
  char* runtime = findRuntime(launcherDir, searchEnabled, pathCopy);
  if (runtime == nullptr) {
    puts("Please install Java JRE 17.0.6 or a more recent version");
    return 1;
  }

  char startDir[kTextBufferSize];
  readWorkingDirectory(startDir);
  runtime = runtimeFromStartDirectory(runtime, startDir);
  passStartDirectoryOn(startDir);
  printf("current working dir : %s\n", startDir);
  printf("av[0] %s\n", argv[0]);
  moveToArchiveDirectory(argv, startDir, exePath);
  fillRuntimeArguments(newArgv, argc, argv, startDir);
  return startRuntime(runtime, newArgv);
}
