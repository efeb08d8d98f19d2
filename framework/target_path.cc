/*
 * Turns the target paths of an installer into paths below the installation directory and refuses
 * those that would leave it. NormalizeInstallDir strips trailing slashes, and ResolveTargetPath
 * counts on that form when it joins the cleaned relative part to the directory.
 */
#include "framework/target_path.h"

#include <unistd.h>

#include <string>

namespace tarvenix {

std::string NormalizeInstallDir(std::string_view install_dir) {
  std::string dir(install_dir);
  if (dir.empty() || dir.front() != '/') {
    std::string cwd;
    char buf[4096];
    if (::getcwd(buf, sizeof buf) != nullptr) cwd = buf;
    dir = dir.empty() ? cwd : cwd + "/" + dir;
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

bool ResolveTargetPath(std::string_view target_path, const std::string& install_dir,
                       const Variables& variables, TargetPath* out, std::string* err) {
  auto refuse = [&] {
    *err = std::string(target_path) +
           ": target is not inside the installation directory (installer corrupted?)";
    return false;
  };
  if (!target_path.starts_with(kInstallPathPrefix)) return refuse();
  // Only the part after the prefix is substituted: the installation directory
  // is taken as it is, whatever characters it holds.
  const std::string rest = variables.Replace(target_path.substr(kInstallPathPrefix.size()));
  // A NUL from a variable's value would cut the path short once it is passed on as a C string.
  if (rest.find('\0') != std::string::npos) return refuse();

  std::string relative;
  relative.reserve(rest.size());
  size_t pos = 0;
  // For "lib//./a.txt" the components are "lib", "", "." and "a.txt", which leaves "lib/a.txt".
  // The check for ".." runs after substitution, so a variable's value cannot bring one in; a name
  // such as "..a" passes.
  while (pos <= rest.size()) {
    size_t end = rest.find('/', pos);
    if (end == std::string::npos) end = rest.size();
    std::string_view component(rest.data() + pos, end - pos);
    if (component == "..") return refuse();
    if (!component.empty() && component != ".") {
      if (!relative.empty()) relative += '/';
      relative += component;
    }
    pos = end + 1;
  }

  out->absolute = install_dir;
  if (!relative.empty()) {
    if (out->absolute != "/") out->absolute += '/';
    out->absolute += relative;
  }
  out->relative = std::move(relative);
  return true;
}

std::string_view BaseName(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace tarvenix
