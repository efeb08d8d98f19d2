#include "framework/uninstall/uninstaller_deletion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>

#include "common/file_util.h"
#include "common/scoped_fd.h"
#include "common/tree_removal.h"
#include "framework/uninstall/installation_sweep.h"

namespace tarvenix {
namespace {

enum class Reach { kReached, kMissing, kThroughLink, kOutside };

// Where one logged path lies, as seen from the installation directory.
struct Target {
  Reach reach = Reach::kOutside;
  ScopedFd parent;   // kReached: the path's directory, opened without following links
  std::string name;  // kReached: the last component; empty for the directory itself
  std::string link;  // kThroughLink: the link met
};

class Installation {
 public:
  bool Open(const std::string& install_path, const MenuEntries& menu, std::string* err) {
    if (std::optional<std::vector<std::string>> dir = LexicalComponents(menu.dir))
      menu_parts_ = *dir;
    menu_names_ = menu.names;
    std::optional<std::vector<std::string>> parts = LexicalComponents(install_path);
    if (!parts || parts->empty()) {
      *err = "The installation log names no usable installation directory: \"" + install_path +
             "\"; nothing was deleted";
      return false;
    }
    root_parts_ = *parts;
    root_ = JoinComponents(root_parts_);
    // The installation directory itself may be reached through a link the
    // user chose; only what lies below it is held to the no-link rule.
    root_fd_ = ScopedFd(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return true;
  }

  const std::string& root() const { return root_; }

  // Only the entry itself is removed, and unlinking never follows it. Any
  // other file there is the user's or another program's, whatever the log
  // says.
  Target FindMenuEntry(const std::vector<std::string>& parts) const {
    Target t;
    if (menu_parts_.empty() || parts.size() != menu_parts_.size() + 1 ||
        !std::equal(menu_parts_.begin(), menu_parts_.end(), parts.begin()) ||
        std::find(menu_names_.begin(), menu_names_.end(), parts.back()) == menu_names_.end()) {
      return t;
    }
    std::string dir = JoinComponents(menu_parts_);
    t.parent = ScopedFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    t.reach = t.parent.valid() ? Reach::kReached : Reach::kMissing;
    t.name = parts.back();
    return t;
  }

  Target Find(const std::string& path) const {
    Target t;
    std::optional<std::vector<std::string>> parts = LexicalComponents(path);
    if (!parts) return t;
    if (parts->size() < root_parts_.size() ||
        !std::equal(root_parts_.begin(), root_parts_.end(), parts->begin())) {
      return FindMenuEntry(*parts);
    }
    if (!root_fd_.valid()) {
      t.reach = Reach::kMissing;
      return t;
    }
    ScopedFd dir(::dup(root_fd_.get()));
    std::string walked = root_;
    for (size_t i = root_parts_.size(); i + 1 < parts->size(); ++i) {
      const std::string& part = (*parts)[i];
      ScopedFd next(
          ::openat(dir.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      walked += "/" + part;
      if (!next.valid()) {
        struct stat st;
        if (::fstatat(dir.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode)) {
          t.reach = Reach::kThroughLink;
          t.link = walked;
        } else {
          t.reach = Reach::kMissing;
        }
        return t;
      }
      dir = std::move(next);
    }
    t.reach = Reach::kReached;
    t.parent = std::move(dir);
    if (parts->size() > root_parts_.size()) t.name = parts->back();
    return t;
  }

 private:
  std::vector<std::string> root_parts_;
  std::vector<std::string> menu_parts_;
  std::vector<std::string> menu_names_;
  std::string root_;
  ScopedFd root_fd_;
};

std::string RefusalText(const std::string& path, const Target& t, const std::string& root) {
  if (t.reach == Reach::kThroughLink) {
    return path + ": reached through the symbolic link " + t.link + "; not deleted";
  }
  return path + ": outside the installation directory " + root + "; not deleted";
}

// Deletes one reached path: a directory only when empty, anything else
// (symbolic links included) by unlinking it.
void DeleteReached(const Target& t, const std::string& root) {
  if (t.name.empty()) {
    ::rmdir(root.c_str());
    return;
  }
  struct stat st;
  if (::fstatat(t.parent.get(), t.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  ::unlinkat(t.parent.get(), t.name.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0);
}

bool CallListeners(const std::vector<UninstallerListener*>& listeners,
                   const std::function<bool(UninstallerListener*)>& call) {
  for (UninstallerListener* l : listeners) {
    if (!call(l)) return false;
  }
  return true;
}

}  // namespace

bool DeleteInstallation(const InstallLog& log, const MenuEntries& menu,
                        const std::vector<UninstallerListener*>& listeners,
                        ProgressListener* progress, Logger& logger, UninstallReport* report,
                        std::string* err) {
  *report = {};
  Installation installation;
  if (!installation.Open(log.install_path, menu, err)) return false;

  std::vector<std::string> files = log.files;
  std::sort(files.begin(), files.end(), std::greater<>());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  std::vector<std::string> list;
  for (std::string& path : files) {
    Target t = installation.Find(path);
    if (t.reach == Reach::kOutside || t.reach == Reach::kThroughLink) {
      report->refused.push_back(RefusalText(path, t, installation.root()));
      logger.Warning(report->refused.back());
    } else {
      list.push_back(std::move(path));
    }
  }

  if (!CallListeners(listeners, [&](UninstallerListener* l) {
        return l->BeforeDelete(list, progress, err);
      })) {
    return false;
  }
  if (progress != nullptr) {
    progress->StartAction("Uninstalling", 1);
    progress->NextStep("", 1, static_cast<int>(list.size()));
  }
  int position = 0;
  for (const std::string& path : list) {
    if (!CallListeners(listeners, [&](UninstallerListener* l) {
          return !l->IsFileListener() || l->BeforeDeleteFile(path, err);
        })) {
      return false;
    }
    Target t = installation.Find(path);
    if (t.reach == Reach::kReached) {
      DeleteReached(t, installation.root());
    } else if (t.reach != Reach::kMissing) {
      // Changed since the list was checked.
      report->refused.push_back(RefusalText(path, t, installation.root()));
      logger.Warning(report->refused.back());
    }
    if (progress != nullptr) progress->Progress(++position, path);
    if (!CallListeners(listeners, [&](UninstallerListener* l) {
          return !l->IsFileListener() || l->AfterDeleteFile(path, err);
        })) {
      return false;
    }
  }
  if (progress != nullptr) progress->StopAction();
  if (!CallListeners(listeners,
                     [&](UninstallerListener* l) { return l->AfterDelete(list, progress, err); })) {
    return false;
  }

  for (const std::string& path : SweepInstallationDirectory(log)) {
    report->kept.push_back(path + ": not put there by the installation; kept");
    logger.Info(report->kept.back());
  }
  for (const std::string& path : list) {
    Target t = installation.Find(path);
    struct stat st;
    // The directory stays for the entries kept, which the report names.
    bool exists =
        t.reach == Reach::kReached &&
        (t.name.empty() ? report->kept.empty() && PathExists(installation.root())
                        : ::fstatat(t.parent.get(), t.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0);
    if (exists) report->left_behind.push_back(path);
  }
  return true;
}

}  // namespace tarvenix
