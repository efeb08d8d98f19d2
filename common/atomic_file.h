#ifndef COMMON_ATOMIC_FILE_H_
#define COMMON_ATOMIC_FILE_H_

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "common/file_system.h"
#include "common/scoped_fd.h"

namespace tarvenix {

struct AtomicFileOptions {
  // The temporary's name in the target's directory. Empty: a fresh hidden
  // name ".<target name>.XXXXXX" that no one else uses. A fixed name (one
  // another program's writer shares, say) is taken over: a leftover of that
  // name is removed first, and the file is created exclusively.
  std::string temp_name;
  // Permission bits of the result. Unset: those of the file replaced when
  // `keep_mode`, else (and for a new file) 0666 less the umask.
  std::optional<mode_t> mode;
  bool keep_mode = true;
};

// The owner of one whole-file replacement: the new contents go to a
// temporary file beside the target, which Commit() syncs and renames over the
// target, then syncs the directory, so that the target holds either its old
// contents or all of the new, never a part. Until Commit() succeeds, the
// destructor removes the temporary file. Every call goes through `fs`, which
// must outlive this object. Move-only.
class AtomicFile {
 public:
  explicit AtomicFile(FileSystem& fs) : fs_(&fs) {}
  ~AtomicFile();
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&& other) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file for target `path`.
  bool Open(const std::string& path, std::string* err, AtomicFileOptions options = {});

  // The temporary file, open for writing; writers that bypass Write() must
  // go through the same FileSystem to stay under test control.
  int fd() const { return fd_.get(); }
  const std::string& temp_path() const { return temp_path_; }

  bool Write(std::string_view data, std::string* err);

  // Sets the permission bits, syncs the data, renames the temporary over the
  // target and syncs the directory entry.
  bool Commit(std::string* err);

 private:
  void Discard();

  FileSystem* fs_;
  std::string path_;
  std::string temp_path_;
  AtomicFileOptions options_;
  ScopedFd fd_;
};

// Replaces the file at `path` with `data` through one AtomicFile.
bool ReplaceFile(FileSystem& fs, const std::string& path, std::string_view data, std::string* err,
                 const AtomicFileOptions& options = {});

}  // namespace tarvenix

#endif  // COMMON_ATOMIC_FILE_H_
