#ifndef FRAMEWORK_FILES_INSTALL_LOG_H_
#define FRAMEWORK_FILES_INSTALL_LOG_H_

#include <string>
#include <string_view>
#include <vector>

namespace tarvenix {

// The installation log carried in the uninstaller archive as "install.log":
// UTF-8 text, one item a line, each line ended by "\n":
//
//   line 1      the installation directory
//   each next   one recorded path, in recording order
//
// A path may hold any byte but NUL, so each line is escaped: a backslash is
// written "\\", a line feed "\n" and a carriage return "\r" (backslash and a
// letter); no other character is changed. A line without a backslash, line
// feed or carriage return is therefore written as it is, and readers that
// know nothing of the escaping still find the directory on the first line.
struct InstallLog {
  std::string install_path;
  std::vector<std::string> files;

  bool operator==(const InstallLog&) const = default;
};

std::string EscapeInstallLogLine(std::string_view text);
// Fails on a backslash followed by anything but '\\', 'n' or 'r'.
bool UnescapeInstallLogLine(std::string_view line, std::string* out, std::string* err);

std::string EncodeInstallLog(const InstallLog& log);
// Fails on an empty log (no first line), a bad escape (naming the line), or
// text after the last line end.
bool DecodeInstallLog(std::string_view text, InstallLog* out, std::string* err);

}  // namespace tarvenix

#endif  // FRAMEWORK_FILES_INSTALL_LOG_H_
