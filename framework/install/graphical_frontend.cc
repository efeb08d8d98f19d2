#include "framework/install/graphical_frontend.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "archive/zip_reader.h"
#include "common/file_util.h"
#include "common/scoped_fd.h"

namespace tarvenix {
namespace {

constexpr char kModuleEntryFolder[] = "com/izforge/izpack/core/native/";

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] != '\0';
}

// The directory of the running engine: the bootstrap's private directory, or
// build/bin when the engine is started directly.
std::optional<std::string> EngineDirectory(std::string* reason) {
  char exe[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) {
    *reason = "the engine's own location is not known (/proc/self/exe: " + ErrnoText(errno) + ")";
    return std::nullopt;
  }
  std::string path(exe, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/'));
}

// Writes the module entry of `archive` to `path`, created new and readable by
// this user only. The entry stream checks the CRC-32 and the size as it
// delivers the last byte; a file that fails is removed again, so that a
// damaged copy is never loaded, nor found on a later start.
bool ExtractModule(const std::string& archive, const std::string& path, std::string* reason) {
  const std::string entry_name = std::string(kModuleEntryFolder) + kGraphicalModuleName;
  std::string err;
  std::optional<ZipReader> zip = ZipReader::Open(archive, &err);
  if (!zip) {
    *reason = "cannot read " + archive + ": " + err;
    return false;
  }
  const ZipEntry* entry = zip->Find(entry_name);
  if (entry == nullptr) {
    *reason = archive + " holds no graphical module (" + entry_name + ")";
    return false;
  }
  std::unique_ptr<EntryStream> stream = zip->OpenEntry(*entry, &err);
  if (!stream) {
    *reason = "cannot read the graphical module of " + archive + ": " + err;
    return false;
  }
  ScopedFd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700));
  if (!out.valid()) {
    *reason = "cannot write " + path + ": " + ErrnoText(errno);
    return false;
  }
  std::vector<char> buffer(1 << 16);
  for (;;) {
    size_t got = 0;
    if (!stream->Read(buffer.data(), buffer.size(), &got, &err)) {
      *reason = "the graphical module of " + archive + " is damaged: " + err;
      break;
    }
    if (got == 0) {
      if (::fsync(out.get()) == 0 && ::close(out.Release()) == 0) return true;
      *reason = "cannot write " + path + ": " + ErrnoText(errno);
      break;
    }
    if (!WriteAll(out.get(), buffer.data(), got)) {
      *reason = "cannot write " + path + ": " + ErrnoText(errno);
      break;
    }
  }
  out.Reset();
  ::unlink(path.c_str());
  return false;
}

// The module beside the engine, taken out of the archive when it is not
// there yet (the bootstrap extracts the engine alone).
std::optional<std::string> ModulePath(const HandOver& hand_over, std::string* reason) {
  std::optional<std::string> dir = EngineDirectory(reason);
  if (!dir) return std::nullopt;
  const std::string path = *dir + "/" + kGraphicalModuleName;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
  if (!ExtractModule(hand_over.archive, path, reason)) return std::nullopt;
  return path;
}

// The loader's own words, which name the file at fault: the module itself,
// or one of the libraries it needs ("libgtk-3.so.0: cannot open shared
// object file").
std::string CannotLoad(const std::string& path, const char* why) {
  std::string text = why != nullptr ? why : "unknown error";
  if (text.starts_with(path + ": ")) return "cannot load " + text;
  return "cannot load " + path + ": " + text;
}

}  // namespace

std::unique_ptr<GraphicalFrontend> OpenGraphicalFrontend(const HandOver& hand_over,
                                                         std::string* reason) {
  // Without a display there is nothing to show a window on: the toolkit is
  // not even loaded.
  if (!Named("DISPLAY") && !Named("WAYLAND_DISPLAY")) {
    *reason = "no display";
    return nullptr;
  }
  std::optional<std::string> path = ModulePath(hand_over, reason);
  if (!path) return nullptr;
  // Never closed: the toolkit starts threads and registers exit handlers of
  // its own that must find their code still mapped when the process ends.
  void* module = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    *reason = CannotLoad(*path, ::dlerror());
    return nullptr;
  }
  ::dlerror();
  void* symbol = ::dlsym(module, kGraphicalFrontendEntryName);
  if (symbol == nullptr) {
    *reason = CannotLoad(*path, ::dlerror());
    return nullptr;
  }
  auto entry = reinterpret_cast<GraphicalFrontendEntry>(symbol);
  std::string why;
  std::unique_ptr<GraphicalFrontend> frontend(entry(hand_over, &why));
  if (!frontend) *reason = why.empty() ? "the display cannot be opened" : why;
  return frontend;
}

}  // namespace tarvenix
