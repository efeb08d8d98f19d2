/*
 * Unpacks the notify library from the installer's resources into a temporary file, loads it and
 * passes the notice on to it. The constructor does all the preparation and reports failure only
 * through the log and loaded_, which SHChangeNotify tests before each call.
 */
#include "runtime/shell32.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "common/file_util.h"
#include "framework/base/temp_files.h"

namespace tarvenix {
namespace {

constexpr size_t kCopyBlock = 4096;

bool CopyLibrary(const Resources& resources, const std::string& temp_dir, std::string* path,
                 std::string* err) {
  std::unique_ptr<EntryStream> in = resources.OpenStream("notify32.dll", err);
  if (!in) return false;
  ScopedFd out = CreateUniqueFile(temp_dir, "notify", ".dll", path, err);
  if (!out.valid()) return false;
  char block[kCopyBlock];
  for (;;) {
    size_t got = 0;
    if (!in->Read(block, sizeof block, &got, err)) return false;
    if (got == 0) break;
    if (!WriteAll(out.get(), block, got)) {
      *err = *path + ": " + ErrnoText(errno);
      return false;
    }
  }
  // The mode is set through the descriptor while it is still open. Release gives up ownership, so
  // ScopedFd does not close it a second time, and a failed close counts as a failed copy.
  if (::fchmod(out.get(), 0700) != 0 || ::close(out.Release()) != 0) {
    *err = *path + ": " + ErrnoText(errno);
    return false;
  }
  return true;
}

}  // namespace

Shell32::Shell32(const Resources& resources, const std::string& temp_dir,
                 NativeNotifyLibrary& library, Housekeeper& housekeeper, Logger& logger)
    : library_(library) {
  std::string path, err;
  bool copied = CopyLibrary(resources, temp_dir, &path, &err);
  // Registered before the outcome is examined, so a half-written file is removed too.
  if (!path.empty()) housekeeper.Register([path] { ::unlink(path.c_str()); });
  // A failed copy skips Load, and err then still holds the copy's reason for the warning.
  loaded_ = copied && library_.Load(path, &err);
  if (!loaded_) logger.Warning("Can't load notify library: " + err);
}

bool Shell32::SHChangeNotify(int* result, std::string* err) {
  if (!loaded_) {
    *err = "the notify library is not loaded";
    return false;
  }
  if (!library_.Notify(err)) return false;
  *result = 0;
  return true;
}

}  // namespace tarvenix
