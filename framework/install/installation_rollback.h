#ifndef FRAMEWORK_INSTALL_INSTALLATION_ROLLBACK_H_
#define FRAMEWORK_INSTALL_INSTALLATION_ROLLBACK_H_

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvenix {

// Takes back what one installation run wrote once it fails or is stopped
// after unpacking started: a half-installed product without an uninstaller
// is worse than none, since nothing would ever remove it.
//
// Begin() notes, before the first byte is written, what is below the
// installation directory (after any removal the user agreed to has run) and
// which of its parent directories are missing; Watch() notes a file outside
// it that the run may create or replace (the product's menu entry, a
// plug-in's marker under the home directory). RollBack() then removes every
// entry below the installation directory that was not there at Begin() (an
// entry that was there stays, with whatever the run wrote into it), the
// directory itself and its parents when the run made them, and puts each
// watched file back as it was: the earlier bytes, or no file and none of the
// directories made for it. Nothing is followed through a symbolic link.
//
// Commit() marks the installation complete; RollBack() then does nothing.
// Used on one thread.
class InstallationRollback {
 public:
  // `install_dir` is absolute and normalised. Later calls do nothing.
  void Begin(const std::string& install_dir);
  // Notes `path` (absolute) as it is now. Before Begin() it is noted at Begin().
  void Watch(const std::string& path);
  void Commit() { committed_ = true; }

  bool begun() const { return begun_; }
  // Begun and not committed: a run ending now must be taken back.
  bool pending() const { return begun_ && !committed_; }

  // Takes the run back (once); the paths it could not restore are added to
  // *left (may be null). True when everything was restored.
  bool RollBack(std::vector<std::string>* left);

 private:
  struct WatchedFile {
    std::optional<std::string> bytes;       // none: the file did not exist
    std::vector<std::string> missing_dirs;  // made for it, deepest first
  };

  void Note(const std::string& path);
  void RestoreWatched(const std::string& path, const WatchedFile& file,
                      std::vector<std::string>* left);
  void TakeBackInstallDir(std::vector<std::string>* left);
  void RemoveNewEntriesAt(int dir_fd, const std::string& relative, std::vector<std::string>* left);

  bool begun_ = false;
  bool committed_ = false;
  bool rolled_back_ = false;
  std::string install_dir_;
  bool install_dir_existed_ = false;
  std::vector<std::string> missing_parents_;  // deepest first, the directory itself excluded
  std::set<std::string> existing_;            // relative paths below the directory at Begin()
  std::vector<std::string> watch_requests_;
  std::map<std::string, WatchedFile> watched_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_INSTALLATION_ROLLBACK_H_
