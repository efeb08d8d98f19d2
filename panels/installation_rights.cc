#include "panels/installation_rights.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "common/file_util.h"
#include "common/scoped_fd.h"
#include "common/tree_removal.h"
#include "framework/base/target_path.h"
#include "panels/installation_record.h"

namespace tarvenix {
namespace {

constexpr std::string_view kBundleResources = "/Contents/Resources";

bool IsDirectoryAt(int dir_fd, const std::string& name, bool* empty) {
  struct stat st;
  if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
    return false;
  }
  ScopedFd fd(::openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return false;
  std::optional<std::vector<std::string>> names = DirectoryNamesAt(fd.get());
  if (!names) return false;
  if (empty != nullptr) *empty = names->empty();
  return true;
}

// Only an empty "Uninstaller", or (when the profile keeps templates) only
// "db" holding only "extra_templates": what an earlier removal leaves behind.
bool IsAcceptedLeftOver(int dir_fd, const std::vector<std::string>& names,
                        const ProductProfile& profile) {
  if (names.size() != 1) return false;
  bool empty = false;
  if (names[0] == "Uninstaller") return IsDirectoryAt(dir_fd, names[0], &empty) && empty;
  if (!profile.accepts_kept_templates_left_over) return false;
  if (names[0] != "db" || !IsDirectoryAt(dir_fd, names[0], nullptr)) return false;
  ScopedFd db(::openat(dir_fd, "db", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!db.valid()) return false;
  std::optional<std::vector<std::string>> inside = DirectoryNamesAt(db.get());
  return inside && inside->size() == 1 && (*inside)[0] == kKeptEntryName;
}

// The first of the profile's markers that exists below `dir`; empty when none.
std::string FindMarker(const std::string& dir, const ProductProfile& profile) {
  for (const char* relative : profile.earlier_installation_markers) {
    if (relative == nullptr) break;
    const std::string marker = dir + "/" + relative;
    struct stat st;
    if (::stat(marker.c_str(), &st) == 0) return marker;
  }
  return "";
}

}  // namespace

ReportChannel LineReportChannel(std::function<void(const std::string&)> println) {
  return [println = std::move(println)](const std::string& /*title*/, const std::string& text) {
    println(text);
  };
}

bool InstallationRights::Check(const std::string& given, const ReportChannel& report) {
  // Checked and emptied as the unpacker will name it: "dir/missing/.." must
  // be judged as "dir", not as a path that does not exist yet.
  std::string dir = NormalizeInstallDir(given);
  // A macOS application bundle holds the installation in its resources
  // directory, and goes as a whole.
  std::string removed = dir;
  if (properties_.IsMac()) {
    if (dir.ends_with(kBundleResources)) {
      removed = dir.substr(0, dir.size() - kBundleResources.size());
    } else {
      dir += kBundleResources;
    }
  }
  const std::string marker = FindMarker(dir, profile_);
  struct stat st;
  if (!marker.empty() && HoldsInstallationRecord(dir, app_name_)) {
    switch (ProbeRunningInstance(marker, properties_, runner_, logger_, tools_)) {
      case ProbeResult::kCopyFailed:
        report(kUninstallationErrorTitle, kInsufficientRightsText);
        exit_.Request(kExitFailed);
        return false;
      case ProbeResult::kRunning:
        report(kUninstallationErrorTitle, profile_.running_while_installing_message);
        return false;
      case ProbeResult::kNotRunning:
        break;
    }
  } else if (::lstat(dir.c_str(), &st) == 0) {
    // A file (or anything else that is no directory) at the chosen path is
    // someone's data: removing it would only make room for a directory.
    ScopedFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    bool foreign = !fd.valid() && errno == ENOTDIR;
    if (fd.valid()) {
      std::optional<std::vector<std::string>> names = DirectoryNamesAt(fd.get());
      foreign = names && !names->empty() && !IsAcceptedLeftOver(fd.get(), *names, profile_);
    }
    if (foreign) {
      report(kInstallationErrorTitle, profile_.foreign_directory_message);
      return false;
    }
  }
  RemoveEarlierInstallation(removed);
  return true;
}

void RemoveEarlierInstallation(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  // The chosen path itself is followed when it is a link: its directory is
  // what the user chose. Below it nothing is followed.
  ScopedFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) {
    EmptyDirectoryAt(fd.get(), kKeptEntryName);
    if (!S_ISLNK(st.st_mode)) (void)::rmdir(path.c_str());
  } else if (errno == ENOTDIR) {
    (void)::unlink(path.c_str());
  }
}

}  // namespace tarvenix
