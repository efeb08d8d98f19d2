/*
 * Formats a message once as "LEVEL: text" and hands it to the sinks whose threshold admits it.
 * Smaller levels are more serious, so a sink takes everything up to its threshold. One mutex
 * guards all state and is held while sinks run, so a sink must not call back into the same Logger.
 */
#include "framework/base/logger.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/file_util.h"

namespace tarvenix {
namespace {

void WriteLine(int fd, const std::string& line) {
  std::string text = line + "\n";
  // A log line that cannot be written has nowhere else to go.
  (void)WriteAll(fd, text.data(), text.size());
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::kSevere:
      return "SEVERE";
    case LogLevel::kWarning:
      return "WARNING";
    case LogLevel::kInfo:
      return "INFO";
    case LogLevel::kFine:
      return "FINE";
    case LogLevel::kFiner:
      return "FINER";
    case LogLevel::kFinest:
      return "FINEST";
  }
  return "?";
}

void Logger::AddSink(LogLevel threshold, Sink sink) {
  std::lock_guard lock(mutex_);
  sinks_.push_back({threshold, std::move(sink)});
}

void Logger::SetPassedOverToStderr(bool on) {
  std::lock_guard lock(mutex_);
  passed_over_to_stderr_ = on;
}

void Logger::LogToStderr(LogLevel threshold) {
  {
    // The inner block releases the lock before AddSink takes the same mutex; holding it would
    // deadlock.
    std::lock_guard lock(mutex_);
    if (threshold == LogLevel::kFinest) stderr_takes_finest_ = true;
  }
  AddSink(threshold, [](LogLevel, const std::string& line) { WriteLine(STDERR_FILENO, line); });
}

bool Logger::LogToFile(const std::string& path, LogLevel threshold, std::string* err) {
  ScopedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0600));
  if (!fd.valid()) {
    *err = "cannot open log file " + path + ": " + ErrnoText(errno);
    return false;
  }
  // Read before the descriptor is moved into files_, which keeps it open for the sink that writes
  // to the plain number.
  int raw = fd.get();
  std::lock_guard lock(mutex_);
  files_.push_back(std::move(fd));
  sinks_.push_back({threshold, [raw](LogLevel, const std::string& line) { WriteLine(raw, line); }});
  return true;
}

bool Logger::Enabled(LogLevel level) const {
  std::lock_guard lock(mutex_);
  for (const Entry& e : sinks_) {
    if (level <= e.threshold) return true;
  }
  return false;
}

void Logger::Log(LogLevel level, std::string_view message) {
  std::lock_guard lock(mutex_);
  const bool problem = level <= LogLevel::kWarning;
  // Warnings and severe messages go on even without sinks, because they are still counted and
  // kept.
  if (sinks_.empty() && !problem) return;
  std::string line = std::string(LogLevelName(level)) + ": " + std::string(message);
  if (problem) {
    ++problem_count_;
    // Only the first kKeptProblemLines lines are stored, while the count keeps rising.
    if (problem_lines_.size() < kKeptProblemLines) problem_lines_.push_back(line);
  }
  for (const Entry& e : sinks_) {
    if (level <= e.threshold) e.sink(level, line);
  }
}

size_t Logger::ProblemCount() const {
  std::lock_guard lock(mutex_);
  return problem_count_;
}

std::vector<std::string> Logger::ProblemLines() const {
  std::lock_guard lock(mutex_);
  return problem_lines_;
}

void Logger::PassedOver(std::string_view error) {
  std::string message = std::string(kPassedOverErrorPrefix) + std::string(error);
  // Must run before the lock below, since Log takes the same mutex.
  Log(LogLevel::kFinest, message);
  bool to_stderr;
  {
    std::lock_guard lock(mutex_);
    // If a stderr sink already takes the finest level, Log has written the message there, and
    // writing it again would duplicate it.
    to_stderr = passed_over_to_stderr_ && !stderr_takes_finest_;
  }
  if (to_stderr) WriteLine(STDERR_FILENO, message);
}

}  // namespace tarvenix
