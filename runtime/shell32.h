#ifndef RUNTIME_SHELL32_H_
#define RUNTIME_SHELL32_H_

#include <string>

#include "archive/resources.h"
#include "framework/base/housekeeper.h"
#include "framework/base/logger.h"

namespace tarvenix {

// Loads a native library and calls its single notice function. Windows
// only; tests fake it.
class NativeNotifyLibrary {
 public:
  virtual ~NativeNotifyLibrary() = default;
  virtual bool Load(const std::string& path, std::string* err) = 0;
  // Calls the library's function (the shell's SHChangeNotify with
  // SHCNE_ASSOCCHANGED and SHCNF_IDLIST); false when it could not be called.
  virtual bool Notify(std::string* err) = 0;
};

// The Windows shell notice that file associations have changed, through the
// installer's own library "notify32.dll" (a 32-bit x86 Windows library).
// Callers construct it only on Windows with a 32-bit "os.arch".
class Shell32 {
 public:
  // Copies the resource "notify32.dll" into a new file "notify<random>.dll"
  // in `temp_dir` (readable and executable, removed at shutdown through the
  // housekeeper) and loads it. Any failure logs the warning "Can't load
  // notify library" and leaves it unloaded.
  Shell32(const Resources& resources, const std::string& temp_dir, NativeNotifyLibrary& library,
          Housekeeper& housekeeper, Logger& logger);

  bool loaded() const { return loaded_; }
  // Sends the notice; 0. Fails (false with *err) when the library is not
  // loaded or the call fails; the caller's own error handling applies.
  bool SHChangeNotify(int* result, std::string* err);

 private:
  NativeNotifyLibrary& library_;
  bool loaded_ = false;
};

}  // namespace tarvenix

#endif  // RUNTIME_SHELL32_H_
