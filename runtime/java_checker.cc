/*
 * Decides whether a Java runtime is recent enough by cutting the version text into parts, reading
 * them as integers and comparing them with the minimum. A part is parsed only when the decision
 * reaches it, so text behind a settled part has no effect. Failures travel up as an empty optional
 * with the reason in err, and CheckJavaVersion turns them into a trace line and a refusal.
 */
#include "runtime/java_checker.h"

#include <climits>
#include <vector>

namespace tarvenix {
namespace {

// The parts as a Java runtime's String.split("[._-]") gives them: trailing
// empty parts dropped.
std::vector<std::string> SplitVersion(std::string_view text) {
  // Starting with one empty part means there is always an index 0, even for empty text. "17.0."
  // loses its empty last part and gives "17", "0", while ".17" keeps its empty first part and
  // later fails as a number.
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == '.' || c == '_' || c == '-') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  while (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  return parts;
}

// Integer.parseInt: an optional sign, then at least one decimal digit, in
// the range of a 32-bit integer.
std::optional<int> ParseInt(const std::string& s, std::string* err) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= s.size()) {
    *err = "For input string: \"" + s + "\"";
    return std::nullopt;
  }
  long long value = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') {
      *err = "For input string: \"" + s + "\"";
      return std::nullopt;
    }
    value = value * 10 + (s[i] - '0');
    // Stopping here keeps the value from overflowing however many digits follow. 2147483648 still
    // passes, because it is in range once negated; without a minus sign the check after the loop
    // refuses it.
    if (value > static_cast<long long>(INT_MAX) + 1) {
      *err = "For input string: \"" + s + "\"";
      return std::nullopt;
    }
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) {
    *err = "For input string: \"" + s + "\"";
    return std::nullopt;
  }
  return static_cast<int>(value);
}

std::optional<int> PartAt(const std::vector<std::string>& parts, size_t index, std::string* err) {
  if (index >= parts.size()) {
    *err = "Index " + std::to_string(index) + " out of bounds for length " +
           std::to_string(parts.size());
    return std::nullopt;
  }
  return ParseInt(parts[index], err);
}

}  // namespace

std::optional<bool> JavaVersionAccepted(std::string_view version, std::string* err) {
  std::vector<std::string> parts = SplitVersion(version);
  std::optional<int> major = PartAt(parts, 0, err);
  if (!major) return std::nullopt;
  // A major other than 17 settles the matter: "1.8.0_292" is refused at 1, and "21" is accepted
  // although it has no minor part.
  if (*major < kJavaVersionMajor) return false;
  if (*major > kJavaVersionMajor) return true;
  std::optional<int> minor = PartAt(parts, 1, err);
  if (!minor) return std::nullopt;
  // The patch counts only for minor 0, so "17.1.0" is accepted without reading it, and "17.0"
  // passes for having none.
  if (*minor == kJavaVersionMinor && parts.size() > 2) {
    std::optional<int> patch = PartAt(parts, 2, err);
    if (!patch) return std::nullopt;
    if (*patch < kJavaVersionPatch) return false;
  }
  return true;
}

bool JavaChecker::CheckJavaVersion() const {
  std::optional<std::string> version = properties_.Get("java.version");
  std::string err;
  std::optional<bool> accepted;
  if (!version) {
    err = "the runtime property java.version is not set";
  } else {
    accepted = JavaVersionAccepted(*version, &err);
  }
  // An empty result covers both a missing property and unreadable text; a readable version that is
  // too old skips the trace and just gives false.
  if (!accepted) {
    if (trace_ != nullptr) {
      std::fprintf(trace_, "Cannot read the Java version '%s': %s\n", version.value_or("").c_str(),
                   err.c_str());
      std::fflush(trace_);
    }
    return false;
  }
  return *accepted;
}

bool JavaChecker::IsJava32Architecture() const {
  return properties_.GetOr("sun.arch.data.model", "") == "32";
}

}  // namespace tarvenix
