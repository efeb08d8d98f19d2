#ifndef COMMON_FILE_UTIL_H_
#define COMMON_FILE_UTIL_H_

#include <cstdint>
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

// Copies the whole file at `path` into `out_fd`, from that descriptor's
// offset on, and adds the number of bytes copied to *copied when given.
// Errors name the side that failed: "<in_label>: <errno text>" when opening
// or reading fails, "<out_label>: <errno text>" when writing fails.
bool CopyFileToFd(const std::string& path, const std::string& in_label, int out_fd,
                  const std::string& out_label, std::string* err, uint64_t* copied = nullptr);

// Writes `line` and a line end to standard error in one write, so that lines
// of different threads or processes do not mix.
void PrintErrorLine(const std::string& line);

// Writes all of `data` to `fd`, retrying short writes and EINTR.
bool WriteAll(int fd, const void* data, size_t size);

// The text of errno `errnum`, as strerror gives it.
std::string ErrnoText(int errnum);

}  // namespace tarvenix

#endif  // COMMON_FILE_UTIL_H_
