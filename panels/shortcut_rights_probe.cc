#include "panels/shortcut_rights_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace tarvenix {
namespace {

std::string RandomDigits() {
  std::random_device device;
  std::uniform_int_distribution<unsigned long long> digits(0, 999999999999ULL);
  return std::to_string(digits(device));
}

}  // namespace

bool CanCreateFileIn(const std::string& folder, FileSystem& fs) {
  // A name of our own, created exclusively: an existing file is never
  // touched, and a taken name is only tried again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string probe = folder + "/shortcut" + RandomDigits() + ".tmp";
    const int fd = fs.Open(probe, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    ::close(fd);
    (void)fs.Unlink(probe);
    return true;
  }
  return false;
}

bool ProbeAllUsersShortcuts(const SystemProperties& properties, Logger& logger, FileSystem& fs,
                            const std::string& folder) {
  if (!properties.IsLinux()) return false;
  const bool writable = CanCreateFileIn(folder, fs);
  logger.Info(std::string("allUsers.setEnabled(), am I root?: ") + (writable ? "true" : "false"));
  return writable;
}

}  // namespace tarvenix
