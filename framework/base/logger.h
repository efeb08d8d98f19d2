#ifndef FRAMEWORK_BASE_LOGGER_H_
#define FRAMEWORK_BASE_LOGGER_H_

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/scoped_fd.h"

namespace tarvenix {

// Levels from the most to the least important.
enum class LogLevel { kSevere = 0, kWarning, kInfo, kFine, kFiner, kFinest };

// "SEVERE", "WARNING", "INFO", "FINE", "FINER", "FINEST".
const char* LogLevelName(LogLevel level);

// The prefix of every error the installer passes over: such errors are logged
// at the finest level as this text followed by the error's own text.
inline constexpr std::string_view kPassedOverErrorPrefix = "Ticket 215944 --- ";

// The installer's log. Each sink receives the lines at or above its own
// threshold, formatted "LEVEL: message". Owned by one installer run and safe
// to use from the UI and the unpacking thread at once. With no sink every
// line is dropped.
class Logger {
 public:
  using Sink = std::function<void(LogLevel level, const std::string& line)>;

  Logger() = default;
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  void AddSink(LogLevel threshold, Sink sink);
  // Lines at or above `threshold` go to standard error.
  void LogToStderr(LogLevel threshold);
  // Lines at or above `threshold` are appended to `path` (created 0600 when
  // missing). The file stays open for the logger's lifetime.
  bool LogToFile(const std::string& path, LogLevel threshold, std::string* err);
  // Errors passed over (PassedOver) also go to standard error, whatever the
  // thresholds: the "-stacktrace" detail.
  void SetPassedOverToStderr(bool on);

  // Whether any sink takes lines of `level`: lets a caller skip building a
  // costly message.
  bool Enabled(LogLevel level) const;
  void Log(LogLevel level, std::string_view message);

  void Severe(std::string_view message) { Log(LogLevel::kSevere, message); }
  void Warning(std::string_view message) { Log(LogLevel::kWarning, message); }
  void Info(std::string_view message) { Log(LogLevel::kInfo, message); }
  void Fine(std::string_view message) { Log(LogLevel::kFine, message); }
  void Finer(std::string_view message) { Log(LogLevel::kFiner, message); }
  void Finest(std::string_view message) { Log(LogLevel::kFinest, message); }
  // An error the installer goes on after: kPassedOverErrorPrefix + error, finest.
  void PassedOver(std::string_view error);

  // The run's problems: every line logged at kWarning or kSevere, counted
  // whatever the sinks take, so that the end of an installation can tell the
  // user about them even when nothing was written anywhere.
  size_t ProblemCount() const;
  // Their lines ("WARNING: message"), in logging order; past
  // kKeptProblemLines only the count goes on.
  std::vector<std::string> ProblemLines() const;
  static constexpr size_t kKeptProblemLines = 1000;

 private:
  struct Entry {
    LogLevel threshold;
    Sink sink;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> sinks_;
  std::vector<ScopedFd> files_;
  size_t problem_count_ = 0;
  std::vector<std::string> problem_lines_;
  bool passed_over_to_stderr_ = false;
  bool stderr_takes_finest_ = false;  // a stderr sink already shows passed-over errors
};

}  // namespace tarvenix

#endif  // FRAMEWORK_BASE_LOGGER_H_
