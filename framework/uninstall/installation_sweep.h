#ifndef FRAMEWORK_UNINSTALL_INSTALLATION_SWEEP_H_
#define FRAMEWORK_UNINSTALL_INSTALLATION_SWEEP_H_

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/files/install_log.h"

namespace tarvenix {

// The components of an absolute path with "." and ".." resolved by text
// alone; nullopt for a relative path. Resolving by text is what keeps a
// logged ".." from climbing out of the installation directory.
std::optional<std::vector<std::string>> LexicalComponents(const std::string& path);

// "/" followed by the components joined with "/"; "/" for none.
std::string JoinComponents(const std::vector<std::string>& parts);

// The names of the installation directory's own top-level entries: the first
// component below the log's installation directory of every logged path.
std::set<std::string> AccountedTopLevelNames(const InstallLog& log);

// Removes what is left of the log's installation directory: each top-level
// entry the log accounts for, with everything below it, and then the
// directory itself when nothing else is in it. An entry the log does not
// account for was never the installation's (the user's files next to the
// product, an earlier layout the installation went into): it stays, and its
// path is returned. No link is followed. Nothing happens, and nothing is
// returned, when the log names no absolute directory other than "/".
std::vector<std::string> SweepInstallationDirectory(const InstallLog& log);

}  // namespace tarvenix

#endif  // FRAMEWORK_UNINSTALL_INSTALLATION_SWEEP_H_
