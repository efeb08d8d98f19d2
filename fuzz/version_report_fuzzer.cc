// Feeds arbitrary bytes to the launcher's reading of a runtime's "-version"
// report, as a program placed where the launcher looks for a runtime could
// write it. The verdict of the report reader must be that of its first
// version line; on well-formed version texts it must follow the rule the
// launcher promises (18 and later, and a bare "17", accepted; "17.0.N"
// accepted from N = 6 on, compared as a number; anything below 17 refused;
// a 17 written otherwise than "17.0" accepted);
// a number is never read as NaN.
#include <stdio.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/version_report.h"

namespace {

using tarvenix::launcher::kProbeLineSize;

// A copy of `text` up to its first NUL, in a buffer of exactly that size, so
// that reading past the terminator is caught.
std::unique_ptr<char[]> CString(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  auto copy = std::make_unique<char[]>(text.size() + 1);
  text.copy(copy.get(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// The first line that the launcher reads as a version line, cut as its line
// buffer cuts lines.
std::optional<std::string_view> FirstVersionLine(std::string_view report) {
  while (!report.empty()) {
    size_t length = std::min(report.find('\n'), report.size() - 1) + 1;
    length = std::min(length, kProbeLineSize - 1);
    const std::string_view line = report.substr(0, length);
    const std::string_view text = line.substr(0, line.find('\0'));
    if (text.starts_with("java version") || text.starts_with("openjdk version")) return line;
    report.remove_prefix(length);
  }
  return std::nullopt;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Up to six decimal digits.
std::optional<long> Number(std::string_view text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The verdict on a line whose version text reads "A(.B)*(_U)?" between
// double quotes; nullopt for any other line.
std::optional<int> ExpectedVerdict(std::string_view line) {
  const size_t open = line.find('"');
  if (open == std::string_view::npos) return -1;
  const size_t close = line.find('"', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view version = line.substr(open + 1, close - open - 1);
  const std::string_view after = line.substr(close + 1);
  std::optional<long> update;
  if (const size_t underscore = version.find('_'); underscore != std::string_view::npos) {
    update = Number(version.substr(underscore + 1));
    if (!update) return std::nullopt;
    version = version.substr(0, underscore);
  }
  const std::vector<std::string_view> parts = Split(version, '.');
  for (std::string_view part : parts) {
    if (!Number(part)) return std::nullopt;
  }
  const long major = *Number(parts[0]);
  if (major != 17) return major > 17 ? 0 : -1;
  if (parts.size() > 1 && parts[1].find_first_not_of('0') != std::string_view::npos) {
    return 0;  // 17.1 and up
  }
  // Only "17.0..." is looked at further: "17" and "017.0.1" pass as they are.
  if (!version.starts_with("17.0")) return 0;
  if (parts.size() > 2) return *Number(parts[2]) >= 6 ? 0 : -1;
  if (update) return *update >= 6 ? 0 : -1;
  // "17.0" alone: what follows the closing quote is read as the number.
  if (after.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos) return -1;
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view report(reinterpret_cast<const char*>(data), size);

  const double number = tarvenix::launcher::readDecimal(CString(report).get());
  if (std::isnan(number)) std::abort();

  std::vector<char> bytes(report.begin(), report.end());
  int verdict = -1;
  if (FILE* lines = ::fmemopen(bytes.empty() ? nullptr : bytes.data(), bytes.size(), "r")) {
    verdict = tarvenix::launcher::versionReportAccepted(lines);
    ::fclose(lines);
  } else if (!bytes.empty()) {
    return 0;
  }
  if (verdict != 0 && verdict != -1) std::abort();

  const std::optional<std::string_view> line = FirstVersionLine(report);
  if (!line) {
    if (verdict != -1) std::abort();
    return 0;
  }
  const std::unique_ptr<char[]> text = CString(*line);
  if (tarvenix::launcher::versionLineAccepted(text.get()) != verdict) std::abort();
  const std::optional<int> expected = ExpectedVerdict(text.get());
  if (expected && *expected != verdict) std::abort();
  return 0;
}
