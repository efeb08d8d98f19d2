#ifndef RUNTIME_JAVA_CHECKER_H_
#define RUNTIME_JAVA_CHECKER_H_

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "framework/base/system_properties.h"

namespace tarvenix {

// The oldest runtime the installer accepts: 17.0.3. (The launcher already
// insists on 17.0.6; this check guards a start without it.)
inline constexpr int kJavaVersionMajor = 17;
inline constexpr int kJavaVersionMinor = 0;
inline constexpr int kJavaVersionPatch = 3;

// Decides whether `version` ("java.version") is recent enough. The text is
// split at every ".", "_" and "-"; the first part is the major version:
// below 17 no, above 17 yes. For 17, the second part is the minor version;
// when it is 0 and there are more parts, a third part below 3 means no. Every
// other case is yes. A part that is missing where it is read, or is not a
// decimal integer, makes the version unreadable: nullopt with *err.
std::optional<bool> JavaVersionAccepted(std::string_view version, std::string* err);

// The checks of the running runtime, as the installation listener and the
// console welcome page make them.
class JavaChecker {
 public:
  // `trace` receives the reason when the version cannot be read.
  explicit JavaChecker(const SystemProperties& properties, std::FILE* trace = stderr)
      : properties_(properties), trace_(trace) {}

  // True when "java.version" is 17.0.3 or later; an unreadable or missing
  // version writes the reason to the trace stream and gives false.
  bool CheckJavaVersion() const;
  // True only when "sun.arch.data.model" is exactly "32".
  bool IsJava32Architecture() const;

 private:
  const SystemProperties& properties_;
  std::FILE* trace_;
};

}  // namespace tarvenix

#endif  // RUNTIME_JAVA_CHECKER_H_
