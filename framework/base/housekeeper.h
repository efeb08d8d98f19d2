#ifndef FRAMEWORK_BASE_HOUSEKEEPER_H_
#define FRAMEWORK_BASE_HOUSEKEEPER_H_

#include <functional>
#include <mutex>
#include <vector>

namespace tarvenix {

// Clean-ups that pages and listeners register to run when the installer ends,
// however it ends short of a signal (normal end, cancel, failure). They run
// once, in registration order, on the thread that ends the run. Register is
// safe from any thread.
class Housekeeper {
 public:
  using Cleanup = std::function<void()>;

  Housekeeper() = default;
  Housekeeper(const Housekeeper&) = delete;
  Housekeeper& operator=(const Housekeeper&) = delete;
  // Runs whatever is still registered.
  ~Housekeeper() { RunCleanups(); }

  void Register(Cleanup cleanup);
  // Runs every registered clean-up once; later calls run only those
  // registered since.
  void RunCleanups();

 private:
  std::mutex mutex_;
  std::vector<Cleanup> cleanups_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_BASE_HOUSEKEEPER_H_
