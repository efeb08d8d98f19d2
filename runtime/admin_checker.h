#ifndef RUNTIME_ADMIN_CHECKER_H_
#define RUNTIME_ADMIN_CHECKER_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "framework/base/system_properties.h"

namespace tarvenix {

// Whether the installer may write into the system's program directory.
// Off Windows (by "os.name") the answer is always yes. On Windows a directory
// "BVAdminVerif_" + a nanosecond clock value is made inside the directory
// named by the environment variable "ProgramFiles" and removed again: made
// means yes, anything else no. Without a "ProgramFiles" value the answer is
// no: there is no program directory to prove the right on.
class AdminChecker {
 public:
  using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
  using Clock = std::function<int64_t()>;

  // Empty `env` and `clock` mean the process environment and the monotonic
  // clock.
  explicit AdminChecker(const SystemProperties& properties, EnvLookup env = {}, Clock clock = {});

  bool IsAdmin() const;

 private:
  const SystemProperties& properties_;
  EnvLookup env_;
  Clock clock_;
};

}  // namespace tarvenix

#endif  // RUNTIME_ADMIN_CHECKER_H_
