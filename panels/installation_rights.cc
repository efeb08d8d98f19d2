#include "panels/installation_rights.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "common/file_util.h"
#include "common/scoped_fd.h"
#include "framework/target_path.h"

namespace tarvenix {
namespace {

constexpr char kMarkerDirectory[] = "plugins";
constexpr char kMarkerName[] = "filemanager.jar";

// The names in the directory open at `dir_fd` ("." and ".." left out), in
// listing order; nullopt when it cannot be read. `dir_fd` stays open.
std::optional<std::vector<std::string>> ListNames(int dir_fd) {
  int fd = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return std::nullopt;
  }
  // fdopendir shares the offset with `dir_fd`'s duplicate: start from the top.
  ::rewinddir(dir);
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  return names;
}

bool IsDirectoryAt(int dir_fd, const std::string& name, bool* empty) {
  struct stat st;
  if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
    return false;
  }
  ScopedFd fd(::openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return false;
  std::optional<std::vector<std::string>> names = ListNames(fd.get());
  if (!names) return false;
  if (empty != nullptr) *empty = names->empty();
  return true;
}

// Only an empty "Uninstaller", or only "db" holding only "extra_templates":
// what an earlier removal leaves behind.
bool IsAcceptedLeftOver(int dir_fd, const std::vector<std::string>& names) {
  if (names.size() != 1) return false;
  bool empty = false;
  if (names[0] == "Uninstaller") return IsDirectoryAt(dir_fd, names[0], &empty) && empty;
  if (names[0] != "db" || !IsDirectoryAt(dir_fd, names[0], nullptr)) return false;
  ScopedFd db(::openat(dir_fd, "db", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!db.valid()) return false;
  std::optional<std::vector<std::string>> inside = ListNames(db.get());
  return inside && inside->size() == 1 && (*inside)[0] == kKeptEntryName;
}

void RemoveEntriesBelow(int dir_fd);

// Works through descriptors relative to the parent and never follows a link,
// so that a link swapped in while the tree is removed cannot lead outside it.
void RemoveEntry(int parent_fd, const std::string& name) {
  struct stat st;
  if (::fstatat(parent_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    ScopedFd fd(::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.valid()) RemoveEntriesBelow(fd.get());
    (void)::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR);
  } else {
    (void)::unlinkat(parent_fd, name.c_str(), 0);
  }
}

void RemoveEntriesBelow(int dir_fd) {
  std::optional<std::vector<std::string>> names = ListNames(dir_fd);
  if (!names) return;
  for (const std::string& name : *names) {
    if (name != kKeptEntryName) RemoveEntry(dir_fd, name);
  }
}

}  // namespace

ReportChannel LineReportChannel(std::function<void(const std::string&)> println) {
  return [println = std::move(println)](const std::string& /*title*/, const std::string& text) {
    println(text);
  };
}

void PrintErrorLine(const std::string& line) {
  std::string text = line + "\n";
  (void)WriteAll(STDERR_FILENO, text.data(), text.size());
}

std::vector<std::string> InstallationRights::DefaultOpenFilesTools() {
  return {"/usr/bin/lsof", "/bin/lsof", "/usr/sbin/lsof"};
}

bool InstallationRights::Check(const std::string& dir, const ReportChannel& report) {
  const std::string marker = dir + "/" + kMarkerDirectory + "/" + kMarkerName;
  struct stat st;
  if (::stat(marker.c_str(), &st) == 0) {
    if (!ProbeCopy(marker)) {
      report(kUninstallationErrorTitle, kInsufficientRightsText);
      exit_.Request(kExitFailed);
      return false;
    }
    if (MarkerInUse(marker)) {
      report(kUninstallationErrorTitle, kProductRunningText);
      return false;
    }
  } else if (::lstat(dir.c_str(), &st) == 0) {
    // A file (or anything else that is no directory) at the chosen path is
    // someone's data: removing it would only make room for a directory.
    ScopedFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    bool foreign = !fd.valid() && errno == ENOTDIR;
    if (fd.valid()) {
      std::optional<std::vector<std::string>> names = ListNames(fd.get());
      foreign = names && !names->empty() && !IsAcceptedLeftOver(fd.get(), *names);
    }
    if (foreign) {
      report(kInstallationErrorTitle, kForeignDirectoryText);
      return false;
    }
  }
  RemoveEarlierInstallation(dir);
  return true;
}

// Copying the marker beside itself tells whether this user may write where
// the earlier installation lives, before anything of it is deleted.
bool InstallationRights::ProbeCopy(const std::string& marker) {
  const std::string copy = marker + "1";
  ScopedFd in(::open(marker.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) {
    logger_.Info("Cannot read " + marker + ": " + ErrnoText(errno));
    return false;
  }
  // Replacing the copy by unlinking it first, then creating it exclusively,
  // never writes through a link someone left at that name.
  if (::unlink(copy.c_str()) != 0 && errno != ENOENT) {
    logger_.Info("Cannot replace " + copy + ": " + ErrnoText(errno));
    return false;
  }
  ScopedFd out(::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out.valid()) {
    logger_.Info("Cannot create " + copy + ": " + ErrnoText(errno));
    return false;
  }
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(in.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (n > 0 && !WriteAll(out.get(), buffer, static_cast<size_t>(n)))) {
      logger_.Info("Cannot copy " + marker + " to " + copy + ": " + ErrnoText(errno));
      (void)::unlink(copy.c_str());
      return false;
    }
    if (n == 0) break;
  }
  if (::close(out.Release()) != 0) {
    logger_.Info("Cannot write " + copy + ": " + ErrnoText(errno));
    (void)::unlink(copy.c_str());
    return false;
  }
  return true;
}

bool InstallationRights::MarkerInUse(const std::string& marker) {
  const std::string copy = marker + "1";
  if (::unlink(copy.c_str()) != 0) {
    // Whatever keeps the copy from going may keep the installation too:
    // better refuse than half-remove it.
    logger_.Info("Cannot delete " + copy + ": " + ErrnoText(errno));
    return true;
  }
  const std::string absolute = NormalizeInstallDir(marker);
  for (const std::string& tool : tools_) {
    struct stat st;
    if (::stat(tool.c_str(), &st) != 0) continue;
    ProcessRunner::Options options;
    options.capture_output = true;
    ProcessRunner::Result result = runner_.Run({tool, absolute}, options);
    if (!result.started) {
      logger_.Info(tool + " could not be started: " + result.error);
      return true;
    }
    logger_.Info(tool + " " + absolute + " exit " + std::to_string(result.exit_code));
    return result.exit_code == 0;
  }
  logger_.Info("No open-files tool found; " + marker + " counts as not in use");
  return false;
}

void RemoveEarlierInstallation(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  // The chosen path itself is followed when it is a link: its directory is
  // what the user chose. Below it nothing is followed.
  ScopedFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) {
    RemoveEntriesBelow(fd.get());
    if (!S_ISLNK(st.st_mode)) (void)::rmdir(path.c_str());
  } else if (errno == ENOTDIR) {
    (void)::unlink(path.c_str());
  }
}

}  // namespace tarvenix
