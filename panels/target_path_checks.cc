/*
 * Works out which directory to offer and answers questions about a path from the variables, the
 * system properties and the file system, changing none of them. ConsoleDefault builds on
 * CurrentPath and IsWritable; Normalize and IsWritable both go through NormalizeInstallDir, so a
 * relative path means the same directory in each. WriteInstallPathRecord stands apart and copies
 * INSTALL_PATH into the panel's answer-file element.
 */
#include "panels/target_path_checks.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string_view>

#include <pugixml.hpp>

#include "framework/base/target_path.h"
#include "framework/files/installation_information_file.h"

namespace tarvenix {
namespace {

std::string WorkingDirectory() { return NormalizeInstallDir(""); }

}  // namespace

TargetPathChecks::TargetPathChecks(const InstallData& data, WritableTest writable,
                                   const ProductProfile& profile)
    : data_(data), writable_(std::move(writable)), profile_(profile) {
  if (!writable_) {
    writable_ = [](const std::string& dir) { return ::access(dir.c_str(), W_OK) == 0; };
  }
}

std::string TargetPathChecks::CurrentPath() const {
  std::optional<std::string> path = data_.variables.Get(kInstallPathVariable);
  if (!path) path = data_.variables.Get("DEFAULT_INSTALL_PATH");
  if (!path) return WorkingDirectory();
  return data_.variables.Replace(*path);
}

std::string TargetPathChecks::ConsoleDefault(bool administrator) const {
  const std::string home = data_.properties.user_home();
  const std::string in_home = home + data_.properties.file_separator() + profile_.name;
  std::string path = CurrentPath();
  if (path.empty()) return in_home;
  // The home directory's own product directory is offered for anything inside it, so
  // that an odd earlier choice there is not offered again.
  // On Windows a user who may not write the program directory gets it too.
  const bool inside_home = !home.empty() && path.find(home) != std::string::npos;
  // The profile's rule is settled first and returns, so `administrator` counts only for products
  // without it. With home "/home/u" and product name "P", a path "/home/u/x/y" gives "/home/u/P"
  // under either rule.
  if (profile_.console_default_requires_writable)
    return inside_home || !IsWritable(path) ? in_home : path;
  if (inside_home || (data_.properties.IsWindows() && !administrator)) return in_home;
  return path;
}

std::string TargetPathChecks::Normalize(const std::string& path) const {
  std::string expanded = path;
  // "~/T" keeps its slash through substr(1) and becomes the home directory plus "/T"; "~bob/T" is
  // no shorthand here and stays a relative path.
  if (!data_.properties.IsWindows() && (path == "~" || path.starts_with("~/"))) {
    expanded = data_.properties.user_home() + path.substr(1);
  }
  return NormalizeInstallDir(expanded);
}

bool TargetPathChecks::IsWritable(const std::string& path) const {
  std::string existing = NormalizeInstallDir(path);
  struct stat st;
  while (::stat(existing.c_str(), &st) != 0) {
    size_t slash = existing.rfind('/');
    // The root has no parent, so a failing "/" must end the loop, which would otherwise ask about
    // "/" for ever.
    if (slash == std::string::npos || existing == "/") return false;
    existing = slash == 0 ? "/" : existing.substr(0, slash);
  }
  return writable_(existing);
}

bool TargetPathChecks::IsNonEmptyDirectory(const std::string& path) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(path.c_str()), ::closedir);
  if (!d) return false;
  while (const dirent* entry = ::readdir(d.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") return true;
  }
  return false;
}

bool TargetPathChecks::HoldsIncompatibleInstallation(const std::string& dir) {
  // Only a file that is there counts: a path through a regular file (ENOTDIR)
  // holds no installation at all.
  struct stat st;
  if (::stat(InstallationInformationPath(dir).c_str(), &st) != 0) return false;
  InstallationInformation info;
  bool exists = false;
  std::string err;
  return !ReadInstallationInformationFile(dir, &info, &exists, &err);
}

bool TargetPathChecks::IsValidDirectoryPath(const std::string& path) const {
  if (!data_.properties.IsWindows()) return true;
  size_t rest = 0;
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    rest = 2;
  } else if (path.starts_with("\\\\")) {
    rest = 2;
  } else {
    return false;
  }
  // The search starts behind the two-character prefix, so the drive's own colon is passed over,
  // while "C:\a:b" is refused for the colon at index 4.
  return path.find_first_of("<>\"|?*:", rest) == std::string::npos;
}

// Removes every earlier child of that name, since appending alone would leave two records; an
// unset variable is written as empty text.
void WriteInstallPathRecord(const InstallData& data, pugi::xml_node& panel_root) {
  while (pugi::xml_node old = panel_root.child(kInstallPathElement)) panel_root.remove_child(old);
  panel_root.append_child(kInstallPathElement)
      .text()
      .set(data.variables.Get(kInstallPathVariable).value_or("").c_str());
}

}  // namespace tarvenix
