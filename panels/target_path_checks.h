#ifndef PANELS_TARGET_PATH_CHECKS_H_
#define PANELS_TARGET_PATH_CHECKS_H_

// The decisions of the installation-path page about a typed path, apart from
// any form: which path is offered, how a typed one is made absolute, and the
// generic checks made before InstallationRights.

#include <functional>
#include <string>

#include "framework/unpack/install_data.h"
#include "runtime/product_profile.h"

namespace pugi {
class xml_node;
}

namespace tarvenix {

// The page's answer-file child and properties key.
inline constexpr char kInstallPathElement[] = "installpath";
inline constexpr char kInstallPathVariable[] = "INSTALL_PATH";

class TargetPathChecks {
 public:
  // Whether this user may create entries in the existing directory `dir`.
  using WritableTest = std::function<bool(const std::string& dir)>;

  // `data` must outlive the object. An empty `writable` asks access(W_OK).
  // `profile` names the product's directory.
  explicit TargetPathChecks(const InstallData& data, WritableTest writable = {},
                            const ProductProfile& profile = kTarvenixProfile);

  // INSTALL_PATH when set, else DEFAULT_INSTALL_PATH, else the start
  // directory; variables replaced.
  std::string CurrentPath() const;
  // What the console offers: CurrentPath(), except that a path inside the
  // home directory (or none at all) becomes the home directory's directory
  // named after the product ("Tarvenix"), as does any path on Windows for a
  // user who is no `administrator`; for a product whose profile asks for it,
  // so does a path that cannot be written, on every system.
  std::string ConsoleDefault(bool administrator = true) const;
  // A leading "~" (alone or before "/") becomes the home directory, then the
  // path is normalised by NormalizeInstallDir: absolute against the user's
  // start directory, "." and ".." resolved, trailing "/" dropped. An empty
  // path gives the start directory.
  std::string Normalize(const std::string& path) const;
  // Whether the nearest existing ancestor of `path` (itself included) may be
  // written.
  bool IsWritable(const std::string& path) const;
  // `path` is a directory (or a link to one) holding at least one entry.
  static bool IsNonEmptyDirectory(const std::string& path);
  // `dir` holds an installation-information file that cannot be read back as
  // a list of packs.
  static bool HoldsIncompatibleInstallation(const std::string& dir);
  // Every path passes on Linux and macOS; on Windows it must begin with a
  // drive letter and ":" or with "\\", and hold none of <>"|?* nor a ":"
  // after the drive.
  bool IsValidDirectoryPath(const std::string& path) const;

 private:
  const InstallData& data_;
  WritableTest writable_;
  const ProductProfile& profile_;
};

// Replaces the `installpath` child of `panel_root` with one holding the
// value of INSTALL_PATH.
void WriteInstallPathRecord(const InstallData& data, pugi::xml_node& panel_root);

}  // namespace tarvenix

#endif  // PANELS_TARGET_PATH_CHECKS_H_
