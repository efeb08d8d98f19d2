/*
 * Replaces a file's contents in one step by filling a temporary file in the target's directory and
 * renaming it over the target. The order is Open, any writes, then Commit; Write and Commit fail
 * without an open descriptor. A non-empty temp_path_ means a temporary on disk still belongs to
 * the object. Discard unlinks it, run by the destructor, by move assignment and at the start of
 * Open, so failing steps need no cleanup of their own.
 */
#include "common/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

#include "common/file_util.h"

namespace tarvenix {
namespace {

// The temporary must share the target's directory, as rename cannot cross file systems. "a/b/c"
// gives "a/b", "/f" gives "/" and a bare "f" gives ".".
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Six characters, as mkstemp uses: enough that a name taken by another
// writer is a rare retry, not a failure.
std::string RandomSuffix() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string suffix(6, '\0');
  // sizeof counts the closing NUL, so one less leaves the 62 usable characters.
  for (char& c : suffix) c = kChars[random() % (sizeof kChars - 1)];
  return suffix;
}

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

// The source's temp_path_ is emptied explicitly, since a moved-from string has no guaranteed value
// and a leftover path would make the source's destructor unlink the file now owned here.
AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : fs_(other.fs_),
      path_(std::move(other.path_)),
      temp_path_(std::exchange(other.temp_path_, std::string())),
      options_(std::move(other.options_)),
      fd_(std::move(other.fd_)) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    // Must come before fs_ is overwritten: the old temporary is unlinked through the file system
    // that made it.
    Discard();
    fs_ = other.fs_;
    path_ = std::move(other.path_);
    temp_path_ = std::exchange(other.temp_path_, std::string());
    options_ = std::move(other.options_);
    fd_ = std::move(other.fd_);
  }
  return *this;
}

void AtomicFile::Discard() {
  fd_.Reset();
  if (!temp_path_.empty()) (void)fs_->Unlink(temp_path_);
  temp_path_.clear();
}

bool AtomicFile::Open(const std::string& path, std::string* err, AtomicFileOptions options) {
  Discard();
  path_ = path;
  options_ = std::move(options);
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) {
    *err = path + ": not a file name";
    return false;
  }
  // A given mode is set at the end; until then no one else reads the data.
  const mode_t create_mode = options_.mode ? 0600 : 0666;
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
  const std::string dir = DirectoryOf(path);
  std::string temp;
  int fd = -1;
  if (!options_.temp_name.empty()) {
    temp = dir + "/" + options_.temp_name;
    // O_EXCL below would refuse a leftover, so it goes first; ENOENT just means there was none.
    if (fs_->Unlink(temp) != 0 && errno != ENOENT) {
      *err = path + ": cannot remove the old temporary file " + temp + ": " + ErrnoText(errno);
      return false;
    }
    fd = fs_->Open(temp, flags, create_mode);
  } else {
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
      temp = dir + "/." + name + "." + RandomSuffix();
      fd = fs_->Open(temp, flags, create_mode);
      // Only a taken name is worth another try; an error such as EACCES would repeat 100 times.
      if (fd < 0 && errno != EEXIST) break;
    }
  }
  if (fd < 0) {
    *err = path + ": cannot create a temporary file beside it: " + ErrnoText(errno);
    return false;
  }
  fd_.Reset(fd);
  // Recorded only after creation succeeded, so a failed Open leaves Discard nothing to unlink.
  temp_path_ = temp;
  return true;
}

bool AtomicFile::Write(std::string_view data, std::string* err) {
  if (!fd_.valid()) {
    *err = path_ + ": no open output";
    return false;
  }
  if (!fs_->WriteAll(fd_.get(), data.data(), data.size())) {
    *err = path_ + ": cannot write " + temp_path_ + ": " + ErrnoText(errno);
    return false;
  }
  return true;
}

bool AtomicFile::Commit(std::string* err) {
  if (!fd_.valid()) {
    *err = path_ + ": no open output";
    return false;
  }
  struct stat st {};
  if (options_.mode) {
    if (::fchmod(fd_.get(), *options_.mode) != 0) {
      *err = temp_path_ + ": " + ErrnoText(errno);
      return false;
    }
  } else if (options_.keep_mode && ::stat(path_.c_str(), &st) == 0 &&
             ::fchmod(fd_.get(), st.st_mode & 07777) != 0) {
    *err = temp_path_ + ": " + ErrnoText(errno);
    return false;
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete contents.
  if (fs_->Fsync(fd_.get()) != 0) {
    *err = path_ + ": cannot sync " + temp_path_ + ": " + ErrnoText(errno);
    return false;
  }
  // Checked because close can still report a delayed write error, while the old target is
  // untouched.
  if (::close(fd_.Release()) != 0) {
    *err = temp_path_ + ": " + ErrnoText(errno);
    return false;
  }
  if (fs_->Rename(temp_path_, path_) != 0) {
    *err = path_ + ": cannot move " + temp_path_ + " into place: " + ErrnoText(errno);
    return false;
  }
  // The temporary's name is gone now; keeping it would let Discard unlink whatever another writer
  // creates there later.
  temp_path_.clear();
  // The rename is only durable once the directory itself reaches the disk.
  const std::string dir = DirectoryOf(path_);
  ScopedFd dir_fd(fs_->Open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!dir_fd.valid() || fs_->Fsync(dir_fd.get()) != 0) {
    *err = dir + ": cannot sync the directory after replacing " + path_ + ": " + ErrnoText(errno);
    return false;
  }
  return true;
}

bool ReplaceFile(FileSystem& fs, const std::string& path, std::string_view data, std::string* err,
                 const AtomicFileOptions& options) {
  AtomicFile file(fs);
  return file.Open(path, err, options) && file.Write(data, err) && file.Commit(err);
}

}  // namespace tarvenix
