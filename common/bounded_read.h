#ifndef COMMON_BOUNDED_READ_H_
#define COMMON_BOUNDED_READ_H_

#include <cstddef>
#include <string>

namespace tarvenix {

// The most a file that the user names for the installer to read (answer,
// options, defaults file) may hold: far above any real one, and low enough
// that /dev/zero or a runaway pipe is refused instead of filling the memory.
inline constexpr size_t kMaxInputFileBytes = size_t{1} << 20;

// Reads the whole file (or pipe) at `path` into *out, unless it goes on past
// `max_bytes`: reading then stops there, and *err names the file and the
// limit.
bool ReadFileUpTo(const std::string& path, size_t max_bytes, std::string* out, std::string* err);

}  // namespace tarvenix

#endif  // COMMON_BOUNDED_READ_H_
