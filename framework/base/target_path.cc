/*
 * Normalises the installation directory and places catalogue targets below it, without asking
 * whether any directory exists. The two treat ".." differently: in the installation directory it
 * removes the component before it, in a target it is refused. ResolveTargetPath() joins texts
 * only, so its caller has to pass the result of NormalizeInstallDir().
 */
#include "framework/base/target_path.h"

#include <string>
#include <vector>

#include "framework/base/start_directory.h"

namespace tarvenix {

std::string LexicallyNormalAbsolute(std::string_view path) {
  std::vector<std::string_view> kept;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view component = path.substr(pos, end - pos);
    if (component == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (!component.empty() && component != ".") {
      kept.push_back(component);
    }
    pos = end + 1;
  }
  if (kept.empty()) return "/";
  std::string out;
  for (std::string_view component : kept) {
    out += '/';
    out += component;
  }
  return out;
}

std::string NormalizeInstallDir(std::string_view install_dir) {
  if (install_dir.empty()) return LexicallyNormalAbsolute(StartDirectory());
  return LexicallyNormalAbsolute(FromStartDirectory(std::string(install_dir)));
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
  // A C call would end the path at a NUL and so act on another file than the one resolved here.
  if (rest.find('\0') != std::string::npos) return refuse();

  std::string relative;
  relative.reserve(rest.size());
  size_t pos = 0;
  // "<=" allows one last round with an empty component after a trailing slash, or for an empty
  // text; it adds nothing.
  while (pos <= rest.size()) {
    size_t end = rest.find('/', pos);
    if (end == std::string::npos) end = rest.size();
    std::string_view component(rest.data() + pos, end - pos);
    // Testing whole components after substitution catches a variable whose value is "..", yet lets
    // a name such as "..c" pass.
    if (component == "..") return refuse();
    if (!component.empty() && component != ".") {
      if (!relative.empty()) relative += '/';
      relative += component;
    }
    pos = end + 1;
  }

  // *out is written only from here on, so a refused target leaves it untouched.
  out->absolute = install_dir;
  if (!relative.empty()) {
    // "/" already ends in the separator: "/" and "x" give "/x", not "//x".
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
