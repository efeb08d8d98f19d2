#include "compiler/atomic_output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "common/file_util.h"

namespace tarvenix {

namespace {

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

AtomicOutputFile::~AtomicOutputFile() { Discard(); }

AtomicOutputFile::AtomicOutputFile(AtomicOutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      temp_path_(std::exchange(other.temp_path_, std::string())),
      fd_(std::move(other.fd_)) {}

AtomicOutputFile& AtomicOutputFile::operator=(AtomicOutputFile&& other) noexcept {
  if (this != &other) {
    Discard();
    path_ = std::move(other.path_);
    temp_path_ = std::exchange(other.temp_path_, std::string());
    fd_ = std::move(other.fd_);
  }
  return *this;
}

void AtomicOutputFile::Discard() {
  fd_.Reset();
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
}

bool AtomicOutputFile::Open(const std::string& path, std::string* err) {
  Discard();
  path_ = path;
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) {
    *err = path + ": not a file name";
    return false;
  }
  std::string templ = DirectoryOf(path) + "/." + name + ".XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) {
    *err = path + ": cannot create a temporary file beside it: " + ErrnoText(errno);
    return false;
  }
  fd_.Reset(fd);
  temp_path_ = buf.data();
  return true;
}

bool AtomicOutputFile::Commit(int mode, std::string* err) {
  if (!fd_.valid()) {
    *err = path_ + ": no open output";
    return false;
  }
  if (::fsync(fd_.get()) != 0 || ::fchmod(fd_.get(), static_cast<mode_t>(mode)) != 0) {
    *err = temp_path_ + ": " + ErrnoText(errno);
    return false;
  }
  if (::close(fd_.Release()) != 0) {
    *err = temp_path_ + ": " + ErrnoText(errno);
    return false;
  }
  if (::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    *err = path_ + ": cannot move " + temp_path_ + " into place: " + ErrnoText(errno);
    return false;
  }
  temp_path_.clear();
  // The rename is only durable once the directory itself reaches the disk.
  ScopedFd dir(::open(DirectoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid() || ::fsync(dir.get()) != 0) {
    *err = DirectoryOf(path_) + ": " + ErrnoText(errno);
    return false;
  }
  return true;
}

}  // namespace tarvenix
