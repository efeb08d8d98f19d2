#ifndef FRAMEWORK_BASE_VARIABLES_H_
#define FRAMEWORK_BASE_VARIABLES_H_

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tarvenix {

// The installer variables: named text values shared by every page, listener
// and the unpacker. Safe to use from the UI thread and the unpacking thread
// at once.
class Variables {
 public:
  std::optional<std::string> Get(std::string_view name) const;
  void Set(const std::string& name, std::string value);
  void Unset(const std::string& name);
  bool Contains(std::string_view name) const;

  // $NAME and ${NAME} replaced by their values; unknown names stay as written
  // (see archive/variable_substitution.h for the exact rules).
  std::string Replace(std::string_view text) const;

  // A copy of every variable, for the installation-information file and the
  // answer file.
  std::map<std::string, std::string, std::less<>> Snapshot() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_BASE_VARIABLES_H_
