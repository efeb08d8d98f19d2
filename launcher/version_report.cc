#include "launcher/version_report.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

namespace tarvenix::launcher {

// A version report is never written in hexadecimal or as infinity or NaN,
// and "nan" would otherwise slip through every comparison below.
double readDecimal(const char* text) {
  while (isspace(static_cast<unsigned char>(*text))) ++text;
  const char* end = text;
  if (*end == '+' || *end == '-') ++end;
  size_t digits = 0;
  while (isdigit(static_cast<unsigned char>(*end))) ++end, ++digits;
  if (*end == '.') {
    const char* fraction = end + 1;
    while (isdigit(static_cast<unsigned char>(*fraction))) ++fraction, ++digits;
    if (digits > 0) end = fraction;
  }
  if (digits == 0) return 0;
  if (*end == 'e' || *end == 'E') {
    const char* exponent = end + 1;
    if (*exponent == '+' || *exponent == '-') ++exponent;
    if (isdigit(static_cast<unsigned char>(*exponent))) {
      while (isdigit(static_cast<unsigned char>(*exponent))) ++exponent;
      end = exponent;
    }
  }
  // The text comes from one probe line, so the number fits a line buffer.
  char number[kProbeLineSize];
  size_t length = static_cast<size_t>(end - text);
  if (length >= sizeof number) length = sizeof number - 1;
  memcpy(number, text, length);
  number[length] = '\0';
  return strtod(number, nullptr);
}

int versionLineAccepted(const char* line) {
  const char* quote = strchr(line, '"');
  if (quote == nullptr) return -1;
  const char* version = quote + 1;
  const double major = readDecimal(version);
  if (major < 17) return -1;
  if (major > 17) return 0;
  if (strncmp(version, "17.0", 4) != 0) return 0;
  // The line end is searched like any other character, so "17.0" followed by
  // the closing quote finds that quote and then reads what follows it.
  const char* separator = version + 4 + strcspn(version + 4, "._\"");
  if (*separator == '\0') return -1;
  const char* update = separator + 1;
  if (*update == '\0') return -1;
  return readDecimal(update) < 6 ? -1 : 0;
}

int versionReportAccepted(FILE* lines) {
  char line[kProbeLineSize];
  while (fgets(line, sizeof line, lines) != nullptr) {
    if (strncmp(line, "java version", 12) == 0 || strncmp(line, "openjdk version", 15) == 0) {
      return versionLineAccepted(line);
    }
  }
  return -1;
}

}  // namespace tarvenix::launcher
