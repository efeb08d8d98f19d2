/*
 * Builds the launcher file for the uninstaller and records it, with the main executable, in the
 * uninstall data. The script path passes through two layers in a fixed order:
 * DesktopEntryExecArgument quotes it as a command argument, then DesktopEntryString escapes the
 * result as a string value. The icon path takes only the second layer, because it is not a command
 * line.
 */
#include "panels/uninstaller_desktop_entry.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/file_util.h"

namespace tarvenix {

std::string DesktopEntryString(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string DesktopEntryExecArgument(std::string_view argument) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  // A single "%" would start a field code in Exec. It is not in the reserved set, so a%b becomes
  // a%%b without quotes.
  std::string percent_doubled;
  for (char c : argument) {
    percent_doubled += c;
    if (c == '%') percent_doubled += '%';
  }
  if (percent_doubled.find_first_of(kReserved) == std::string::npos) return percent_doubled;
  std::string quoted = "\"";
  for (char c : percent_doubled) {
    // For a$b this gives "a\$b" in quotes; DesktopEntryString later doubles the backslash, so the
    // file holds "a\\$b".
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string UninstallerDesktopEntryText(std::string_view uninstaller_dir,
                                        const ProductProfile& profile) {
  std::string dir(uninstaller_dir);
  return "[Desktop Entry]\n"
         "Name=startuninstall\n"
         "Comment=" +
         DesktopEntryString(profile.uninstaller_entry_comment) +
         "\n"
         "Exec=" +
         DesktopEntryString(DesktopEntryExecArgument(dir + "uninstall.sh")) +
         "\n"
         "Terminal=false\n"
         "Type=Application\n"
         "StartupNotify=true\n"
         "Icon=" +
         DesktopEntryString(dir + "uninstall.ico") +
         "\n"
         "GenericName[en_US.UTF-8]=startuninstall\n";
}

bool WriteUninstallerDesktopEntry(const SystemProperties& properties,
                                  const std::optional<std::string>& base, UninstallData& uninstall,
                                  std::string* err, const ProductProfile& profile) {
  if (!base) return true;
  std::string dir = *base;
  if (!dir.ends_with('/')) dir += '/';
  if (properties.IsLinux()) {
    std::string uninstaller_dir = dir + "Uninstaller/";
    std::string entry = uninstaller_dir + kUninstallerDesktopEntryName;
    // Mode 0666 leaves a new file's permissions to the umask; an existing file keeps its own.
    if (!WriteStringToFile(entry, UninstallerDesktopEntryText(uninstaller_dir, profile), err,
                           0666)) {
      return false;
    }
    // Recorded before the mode change, so the file is known to the uninstall data even if that
    // step fails.
    uninstall.AddFile(entry, true);
    struct stat st {};
    // chmod replaces the whole mode, so the current bits are read first and the file type is
    // masked off: 0644 becomes 0744.
    if (::stat(entry.c_str(), &st) != 0 || ::chmod(entry.c_str(), (st.st_mode & 07777) | S_IXUSR)) {
      *err = entry + ": cannot make it executable: " + ErrnoText(errno);
      return false;
    }
    uninstall.AddFile(dir + profile.executable, true);
  } else if (properties.IsMac()) {
    uninstall.AddFile(dir + profile.executable, true);
  }
  return true;
}

}  // namespace tarvenix
