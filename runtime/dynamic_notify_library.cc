/*
 * Opens a shared library with dlopen, keeps its handle for the life of the object and calls one
 * function in it; Load must succeed first, and Notify looks the symbol up again on each call.
 */
#include "runtime/dynamic_notify_library.h"

#include <dlfcn.h>

namespace tarvenix {
namespace {

std::string LoaderError() {
  // dlerror hands out its text once and then clears it.
  const char* text = ::dlerror();
  return text != nullptr ? text : "unknown error of the dynamic loader";
}

}  // namespace

DynamicNotifyLibrary::~DynamicNotifyLibrary() {
  if (handle_ != nullptr) ::dlclose(handle_);
}

bool DynamicNotifyLibrary::Load(const std::string& path, std::string* err) {
  if (handle_ != nullptr) ::dlclose(handle_);
  // RTLD_NOW makes unresolved symbols fail here, not later inside Notify.
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  path_ = path;
  if (handle_ == nullptr) {
    *err = LoaderError();
    return false;
  }
  return true;
}

bool DynamicNotifyLibrary::Notify(std::string* err) {
  if (handle_ == nullptr) {
    *err = "the notify library is not loaded";
    return false;
  }
  ::dlerror();
  void* symbol = ::dlsym(handle_, kNotifyFunctionName);
  if (symbol == nullptr) {
    *err = path_ + ": " + LoaderError();
    return false;
  }
  using Function = int (*)();
  // The function's int result is dropped: true means only that it was called.
  reinterpret_cast<Function>(symbol)();
  return true;
}

}  // namespace tarvenix
