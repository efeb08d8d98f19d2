#include "framework/base/housekeeper.h"

namespace tarvenix {

void Housekeeper::Register(Cleanup cleanup) {
  std::lock_guard lock(mutex_);
  cleanups_.push_back(std::move(cleanup));
}

void Housekeeper::RunCleanups() {
  for (;;) {
    std::vector<Cleanup> pending;
    {
      std::lock_guard lock(mutex_);
      pending.swap(cleanups_);
    }
    if (pending.empty()) return;
    // A clean-up may register another one; the loop runs that too.
    for (Cleanup& cleanup : pending) cleanup();
  }
}

}  // namespace tarvenix
