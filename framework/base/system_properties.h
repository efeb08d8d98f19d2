#ifndef FRAMEWORK_BASE_SYSTEM_PROPERTIES_H_
#define FRAMEWORK_BASE_SYSTEM_PROPERTIES_H_

#include <map>
#include <optional>
#include <string>

namespace tarvenix {

// The runtime properties the engine was started with ("os.name",
// "java.version", "user.home", ...). Every system-dependent decision of the
// installer reads this one value, never the host directly, so the Windows and
// macOS branches run in tests on Linux with injected properties.
class SystemProperties {
 public:
  SystemProperties() = default;
  explicit SystemProperties(std::map<std::string, std::string> values)
      : values_(std::move(values)) {}

  std::optional<std::string> Get(const std::string& name) const;
  // The value, or `fallback` when the property is not set.
  std::string GetOr(const std::string& name, const std::string& fallback) const;
  void Set(const std::string& name, std::string value) { values_[name] = std::move(value); }
  const std::map<std::string, std::string>& values() const { return values_; }

  // The systems are told apart by "os.name", lower-cased: containing "win" is
  // Windows, containing "linux" is Linux, matching "mac.*os.*" is macOS.
  bool IsWindows() const;
  bool IsLinux() const;
  bool IsMac() const;

  std::string user_home() const { return GetOr("user.home", ""); }
  std::string file_separator() const { return GetOr("file.separator", "/"); }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_BASE_SYSTEM_PROPERTIES_H_
