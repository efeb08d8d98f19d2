/*
 * Settles the question by trying: the constructor fills in whichever of the two functions the
 * caller left empty, and IsAdmin names a probe directory with both.
 */
#include "runtime/admin_checker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace tarvenix {

AdminChecker::AdminChecker(const SystemProperties& properties, EnvLookup env, Clock clock)
    : properties_(properties), env_(std::move(env)), clock_(std::move(clock)) {
  if (!env_) {
    env_ = [](const std::string& name) -> std::optional<std::string> {
      const char* value = std::getenv(name.c_str());
      if (value == nullptr) return std::nullopt;
      return std::string(value);
    };
  }
  if (!clock_) {
    clock_ = [] {
      return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count());
    };
  }
}

bool AdminChecker::IsAdmin() const {
  if (!properties_.IsWindows()) return true;
  std::optional<std::string> program_files = env_("ProgramFiles");
  if (!program_files || program_files->empty()) return false;
  std::string dir = *program_files;
  // Either separator counts as an ending: "C:\Apps" becomes "C:\Apps/", while "C:\" stays as it
  // is.
  if (dir.back() != '/' && dir.back() != '\\') dir += '/';
  dir += "BVAdminVerif_" + std::to_string(clock_());
  // mkdir also fails on a name that exists, so a directory that was there before is not removed
  // below.
  if (::mkdir(dir.c_str(), 0700) != 0) return false;
  ::rmdir(dir.c_str());
  return true;
}

}  // namespace tarvenix
