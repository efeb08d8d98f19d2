#ifndef PANELS_PROFILE_EXPORT_H_
#define PANELS_PROFILE_EXPORT_H_

// Publishing the installation directory as the environment variable
// Tarvenix_PATH through the user's shell start-up file.

#include <optional>
#include <string>
#include <string_view>

#include "framework/base/system_properties.h"

namespace tarvenix {

// The start-up file that carries the export: "<user.home>/.profile" on Linux,
// "<user.home>/.zshrc" on macOS, none on other systems.
std::optional<std::string> ShellStartupFile(const SystemProperties& properties);

// One line (no line feed in it) that exports Tarvenix_PATH with exactly
// `directory` as its value when sh, bash or zsh read it; it begins with
// "export Tarvenix_PATH=". The value is single-quoted ('\'' for a quote in
// it). A directory holding a line feed or carriage return gets a one-line
// form that prints it with printf %b instead: a line break inside the quotes
// would split the export over lines, and the next installation, which drops
// lines by their beginning, would leave a broken fragment behind.
std::string ProfileExportLine(std::string_view directory);

// Rewrites `file`: every line beginning with "export Tarvenix_PATH" is
// dropped (a plain prefix test), the other lines are kept, each ended by a
// line feed (CR LF and CR line ends become LF), then a line feed and the
// export line of `directory` follow, without a line feed after it. A missing
// file is created holding just the empty line and the export line. An
// existing file is replaced atomically (a temporary file beside it, renamed
// over it) keeping its permission bits, through a symbolic link to its
// target. False with *err naming the file when it cannot be read or written;
// the file is then unchanged.
bool ExportInstallPath(const std::string& file, std::string_view directory, std::string* err);

}  // namespace tarvenix

#endif  // PANELS_PROFILE_EXPORT_H_
