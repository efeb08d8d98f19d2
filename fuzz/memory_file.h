#ifndef FUZZ_MEMORY_FILE_H_
#define FUZZ_MEMORY_FILE_H_

#include <sys/mman.h>

#include <string_view>

#include "common/file_util.h"
#include "common/scoped_fd.h"

namespace tarvenix::fuzz {

// `bytes` as an anonymous file in memory, read through its descriptor as
// any opened file is; invalid when it cannot be made. Nothing touches the
// disk, so a run costs no more than the reading it fuzzes.
inline ScopedFd MemoryFile(const char* name, std::string_view bytes) {
  ScopedFd fd(::memfd_create(name, MFD_CLOEXEC));
  if (!fd.valid() || !WriteAll(fd.get(), bytes.data(), bytes.size())) return ScopedFd();
  return fd;
}

}  // namespace tarvenix::fuzz

#endif  // FUZZ_MEMORY_FILE_H_
