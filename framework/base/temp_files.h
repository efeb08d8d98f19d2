#ifndef FRAMEWORK_BASE_TEMP_FILES_H_
#define FRAMEWORK_BASE_TEMP_FILES_H_

#include <cstdint>
#include <string>

#include "common/scoped_fd.h"

namespace tarvenix {

// The system's temporary directory for the installer's own files (the
// single-instance lock file, the relaunch copy): $TMPDIR when it holds an
// absolute path, else "/tmp". Trailing slashes are dropped ("/" stays "/").
std::string TemporaryDirectory();

// Creates a new file `dir`/`prefix` + random decimal number + `suffix`, mode
// 0600, with O_CREAT | O_EXCL | O_NOFOLLOW: never an existing file and never
// through a planted link. Returns the open descriptor (write-only) and the
// path in *path; an invalid descriptor with *err on failure.
ScopedFd CreateUniqueFile(const std::string& dir, const std::string& prefix,
                          const std::string& suffix, std::string* path, std::string* err);

// A random number from the kernel's generator.
uint64_t RandomNumber();

}  // namespace tarvenix

#endif  // FRAMEWORK_BASE_TEMP_FILES_H_
