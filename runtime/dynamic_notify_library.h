#ifndef RUNTIME_DYNAMIC_NOTIFY_LIBRARY_H_
#define RUNTIME_DYNAMIC_NOTIFY_LIBRARY_H_

#include <string>

#include "runtime/shell32.h"

namespace tarvenix {

// The notice library loaded with the system's dynamic loader: Load opens the
// file, Notify calls its exported function kNotifyFunctionName (no
// arguments, an int result). On this system a Windows library does not load,
// and the loader's reason is the error: the caller's warning says so.
class DynamicNotifyLibrary : public NativeNotifyLibrary {
 public:
  static constexpr const char* kNotifyFunctionName = "notifyAssociationsChanged";

  DynamicNotifyLibrary() = default;
  ~DynamicNotifyLibrary() override;
  DynamicNotifyLibrary(const DynamicNotifyLibrary&) = delete;
  DynamicNotifyLibrary& operator=(const DynamicNotifyLibrary&) = delete;

  bool Load(const std::string& path, std::string* err) override;
  bool Notify(std::string* err) override;

 private:
  void* handle_ = nullptr;
  std::string path_;
};

}  // namespace tarvenix

#endif  // RUNTIME_DYNAMIC_NOTIFY_LIBRARY_H_
