#ifndef COMMON_FILE_UTIL_H_
#define COMMON_FILE_UTIL_H_

#include <string>
#include <string_view>

namespace tarvenix {

// Expected failures are reported the same way across the project: a false
// (or empty) result and a message in *err naming the file and what went wrong.

// Reads the whole file at `path` into *out.
bool ReadFileToString(const std::string& path, std::string* out, std::string* err);

// Writes `data` to `path` (created or truncated) with permission bits `mode`.
bool WriteStringToFile(const std::string& path, std::string_view data, std::string* err,
                       int mode = 0644);

// Writes all of `data` to `fd`, retrying short writes and EINTR.
bool WriteAll(int fd, const void* data, size_t size);

// The text of errno `errnum`, as strerror gives it.
std::string ErrnoText(int errnum);

}  // namespace tarvenix

#endif  // COMMON_FILE_UTIL_H_
