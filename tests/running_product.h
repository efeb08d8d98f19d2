#ifndef TESTS_RUNNING_PRODUCT_H_
#define TESTS_RUNNING_PRODUCT_H_

#include <sys/types.h>

#include <string>

namespace tarvenix {

// The installed demo product started with --wait: it holds
// plugins/filemanager.jar open, as the product does while it runs, until the
// object goes.
class RunningProduct {
 public:
  RunningProduct() = default;
  RunningProduct(const RunningProduct&) = delete;
  RunningProduct& operator=(const RunningProduct&) = delete;
  ~RunningProduct();

  // Starts the product of installation `dir` on its own runtime with the
  // home directory `home`; returns once it holds the file.
  bool Start(const std::string& dir, const std::string& home);

 private:
  pid_t pid_ = -1;
};

}  // namespace tarvenix

#endif  // TESTS_RUNNING_PRODUCT_H_
