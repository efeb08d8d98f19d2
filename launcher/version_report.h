#ifndef LAUNCHER_VERSION_REPORT_H_
#define LAUNCHER_VERSION_REPORT_H_

// How the launcher reads a runtime's "-version" report. C library only: the
// launcher is linked fully static and must start before any runtime is known.

#include <stddef.h>
#include <stdio.h>

namespace tarvenix::launcher {

// Lines of the report are read into a buffer of this size; a longer line is
// read as several.
constexpr size_t kProbeLineSize = 1024;

// The decimal number at the start of `text`, as atof reads it but without its
// hexadecimal, infinity and NaN forms.
double readDecimal(const char* text);

// 0 when the version line (one that starts with "java version" or "openjdk
// version") names 17.0.6 or later, -1 otherwise.
int versionLineAccepted(const char* line);

// The verdict of the first version line of the report `lines`: 0 when it is
// accepted, -1 when it is not or there is none. Reads no further than that line.
int versionReportAccepted(FILE* lines);

}  // namespace tarvenix::launcher

#endif  // LAUNCHER_VERSION_REPORT_H_
