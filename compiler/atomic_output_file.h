#ifndef COMPILER_ATOMIC_OUTPUT_FILE_H_
#define COMPILER_ATOMIC_OUTPUT_FILE_H_

#include <string>

#include "common/scoped_fd.h"

namespace tarvenix {

// A file written under a temporary name beside its final path and renamed
// into place only when complete, so that a failed or interrupted build never
// leaves a half-written file at the final path (nor replaces an older good
// one). Until Commit() succeeds the destructor removes the temporary file.
// Move-only.
class AtomicOutputFile {
 public:
  AtomicOutputFile() = default;
  ~AtomicOutputFile();
  AtomicOutputFile(AtomicOutputFile&& other) noexcept;
  AtomicOutputFile& operator=(AtomicOutputFile&& other) noexcept;
  AtomicOutputFile(const AtomicOutputFile&) = delete;
  AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

  // Creates the temporary file ".<name>.XXXXXX" in the directory of `path`.
  bool Open(const std::string& path, std::string* err);

  int fd() const { return fd_.get(); }
  const std::string& temp_path() const { return temp_path_; }

  // Flushes the data to disk, sets the permission bits `mode`, renames the
  // file to its final path and flushes the directory entry.
  bool Commit(int mode, std::string* err);

 private:
  void Discard();

  std::string path_;
  std::string temp_path_;
  ScopedFd fd_;
};

}  // namespace tarvenix

#endif  // COMPILER_ATOMIC_OUTPUT_FILE_H_
