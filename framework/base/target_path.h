#ifndef FRAMEWORK_BASE_TARGET_PATH_H_
#define FRAMEWORK_BASE_TARGET_PATH_H_

#include <string>
#include <string_view>

#include "framework/base/variables.h"

namespace tarvenix {

// Every catalogue target is written "$INSTALL_PATH/" followed by a path
// relative to the installation directory, "/" separating its components.
inline constexpr std::string_view kInstallPathPrefix = "$INSTALL_PATH/";

// Where one catalogue record goes.
struct TargetPath {
  // Below the installation directory: components joined by "/", none of them
  // empty, "." or ".."; empty for the installation directory itself.
  std::string relative;
  // The installation directory, "/" and `relative` (just the directory when
  // `relative` is empty). This is the text listeners, progress and the install
  // log see.
  std::string absolute;
};

// The installation directory as every step uses it, to check, empty, install
// into and record one and the same directory: made absolute against the
// user's start directory (start_directory.h), then "." and ".." components
// resolved lexically and empty ones dropped, no trailing slash ("/" stays
// "/"). An empty path gives the start directory. Resolving ".." here rather
// than leaving it to the kernel matters: "dir/missing/.." names no existing
// directory for a check made before "missing" exists, but names "dir" once
// the unpacker has created it.
std::string NormalizeInstallDir(std::string_view install_dir);

// `path` (absolute) with "." and ".." components resolved and empty ones
// dropped; ".." at the root stays at the root.
std::string LexicallyNormalAbsolute(std::string_view path);

// Resolves `target_path` against `install_dir` (already normalised). The part
// after the prefix has its variables replaced, then empty and "." components
// are dropped. A target that does not begin with kInstallPathPrefix, or that
// holds a ".." component or a NUL character after substitution, would put
// bytes somewhere the catalogue has no business writing: it is refused as a
// damaged installer, "<targetPath>: target is not inside the installation
// directory (installer corrupted?)".
bool ResolveTargetPath(std::string_view target_path, const std::string& install_dir,
                       const Variables& variables, TargetPath* out, std::string* err);

// The last component of a "/"-separated path ("x" for "/a/x").
std::string_view BaseName(std::string_view path);

}  // namespace tarvenix

#endif  // FRAMEWORK_BASE_TARGET_PATH_H_
