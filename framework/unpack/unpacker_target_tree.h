#ifndef FRAMEWORK_UNPACK_UNPACKER_TARGET_TREE_H_
#define FRAMEWORK_UNPACK_UNPACKER_TARGET_TREE_H_

#include <functional>
#include <string>
#include <unordered_set>

#include "common/file_system.h"
#include "common/scoped_fd.h"

namespace tarvenix {

// The installation directory as the unpacker writes into it: directories are
// made level by level from the top and each one is made or checked once per
// run, and no symbolic link ever carries a write outside the directory.
//
// A symbolic link met below the installation directory (as a directory level
// or as a file target) is followed only when it resolves to a place inside
// it; one that resolves outside, or not at all, is refused with
// "<path>: leads outside the installation directory". The installation
// directory's own path is the user's choice and is followed as it is.
//
// Paths given to it are relative to the installation directory, components
// joined by "/" with no empty, "." or ".." component (see target_path.h).
class TargetTree {
 public:
  // Announces a directory level about to be made (`before` true) and made.
  // Returning false with *err stops the installation.
  using DirectoryEvent =
      std::function<bool(const std::string& absolute_dir, bool before, std::string* err)>;

  // `install_dir` is absolute and normalised (NormalizeInstallDir). Directories
  // are made and files created through `fs`, which must outlive the tree.
  explicit TargetTree(std::string install_dir, FileSystem& fs = RealFileSystem());

  const std::string& install_dir() const { return install_dir_; }
  std::string Absolute(const std::string& relative) const;

  // Checks, changing nothing, the levels of `relative` that already exist
  // (the last one included) for links leading outside.
  bool CheckLinks(const std::string& relative, std::string* err);

  // Makes sure directory `relative` ("" is the installation directory) exists.
  // Missing levels are made one at a time from the top, the installation
  // directory's own missing parents included, each announced through `event`
  // when it is set. Failure: "Could not create directory: <path>".
  bool EnsureDirectory(const std::string& relative, const DirectoryEvent& event, std::string* err);

  // Whether the target `relative` exists, and its modification time in
  // milliseconds since 1970.
  bool Exists(const std::string& relative, int64_t* mtime_ms) const;

  // Opens the file `relative` for writing, created (mode 0666 less the umask)
  // or truncated. REQUIRES: its directory was made by EnsureDirectory.
  ScopedFd CreateFile(const std::string& relative, std::string* err);

 private:
  bool EnsureRoot(const DirectoryEvent& event, std::string* err);
  bool MakeLevel(const std::string& absolute, const DirectoryEvent& event, std::string* err);
  // True when the link at `absolute` resolves inside the installation directory.
  bool ResolvesInside(const std::string& absolute) const;
  bool RefuseLink(const std::string& absolute, std::string* err) const;

  std::string install_dir_;
  FileSystem& fs_;
  std::string install_dir_real_;             // its resolved path, once it exists
  std::unordered_set<std::string> known_;    // relative directories known to exist
  std::unordered_set<std::string> checked_;  // relative directories whose links were checked
};

}  // namespace tarvenix

#endif  // FRAMEWORK_UNPACK_UNPACKER_TARGET_TREE_H_
