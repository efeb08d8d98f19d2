/*
 * Anchors a relative path from the user at the directory the launcher recorded, falling back to
 * getcwd() and, when that fails, to "/".
 */
#include "framework/base/start_directory.h"

#include <unistd.h>

#include <cstdlib>

namespace tarvenix {

std::string StartDirectory() {
  const char* given = std::getenv(kStartDirectoryEnv);
  if (given != nullptr && given[0] == '/') return given;
  char buf[4096];
  if (::getcwd(buf, sizeof buf) != nullptr) return buf;
  return "/";
}

std::string FromStartDirectory(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::string dir = StartDirectory();
  if (dir.back() != '/') dir += '/';
  return dir + path;
}

}  // namespace tarvenix
