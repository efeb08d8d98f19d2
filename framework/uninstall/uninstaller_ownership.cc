#include "framework/uninstall/uninstaller_ownership.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "common/file_util.h"
#include "framework/uninstall/installation_sweep.h"

namespace tarvenix {

bool UninstallerBelongsTo(const std::string& install_path, const std::string& archive,
                          std::string* err) {
  const std::string refusal = "; nothing was deleted";
  std::optional<std::vector<std::string>> parts = LexicalComponents(install_path);
  if (!parts || parts->empty()) {
    *err = archive + ": its installation log names no usable installation directory: \"" +
           install_path + "\"" + refusal;
    return false;
  }
  const std::string expected = JoinComponents(*parts) + "/" + kUninstallerArchiveRelativePath;
  struct stat running, found;
  if (::stat(archive.c_str(), &running) != 0) {
    *err = archive + ": " + ErrnoText(errno) + refusal;
    return false;
  }
  // Compared as files, not as texts: the same installation may be reached
  // through a link in a parent directory.
  if (::stat(expected.c_str(), &found) != 0 || found.st_dev != running.st_dev ||
      found.st_ino != running.st_ino) {
    *err = archive + " is not the uninstaller of the installation in " + JoinComponents(*parts) +
           " that its log names (no " + expected + " that is this file)" + refusal;
    return false;
  }
  return true;
}

}  // namespace tarvenix
