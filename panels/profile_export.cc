#include "panels/profile_export.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/atomic_file.h"
#include "common/file_util.h"
#include "common/scoped_fd.h"

namespace tarvenix {
namespace {

constexpr std::string_view kExportPrefix = "export Tarvenix_PATH";

std::string SingleQuoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// The lines as Java's BufferedReader.readLine sees them: ended by LF, CR or
// CR LF; a last line without an end still counts.
std::string KeptLines(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? end : end - pos);
    if (!line.starts_with(kExportPrefix)) {
      out.append(line);
      out += '\n';
    }
    if (end == std::string_view::npos) break;
    pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return out;
}

bool WriteNew(const std::string& path, const std::string& data, std::string* err) {
  ScopedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd.valid() || !WriteAll(fd.get(), data.data(), data.size())) {
    *err = path + ": " + ErrnoText(errno);
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> ShellStartupFile(const SystemProperties& properties) {
  if (properties.IsLinux()) return properties.user_home() + "/.profile";
  if (properties.IsMac()) return properties.user_home() + "/.zshrc";
  return std::nullopt;
}

std::string ProfileExportLine(std::string_view directory) {
  if (directory.find_first_of("\r\n") == std::string_view::npos) {
    return std::string(kExportPrefix) + "=" + SingleQuoted(directory);
  }
  // printf %b turns \n, \r and \\ back into the characters; the "_" guards
  // trailing line feeds, which a command substitution would strip.
  std::string escaped;
  for (char c : directory) {
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else {
      escaped += c;
    }
  }
  return std::string(kExportPrefix) + "=\"$(printf '%b_' " + SingleQuoted(escaped) +
         ")\"; Tarvenix_PATH=\"${Tarvenix_PATH%_}\"";
}

bool ExportInstallPath(const std::string& file, std::string_view directory, std::string* err) {
  std::string addition = "\n" + ProfileExportLine(directory);
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      *err = file + ": " + ErrnoText(errno);
      return false;
    }
    return WriteNew(file, addition, err);
  }
  if (!S_ISREG(st.st_mode)) {
    *err = file + ": not a regular file";
    return false;
  }
  // Through a symbolic link (start-up files kept in a repository, say) the
  // target is what gets replaced; the link stays.
  std::string target = file;
  if (char* resolved = ::realpath(file.c_str(), nullptr)) {
    target = resolved;
    ::free(resolved);
  }
  std::string text;
  if (!ReadFileToString(target, &text, err)) return false;
  return ReplaceFile(RealFileSystem(), target, KeptLines(text) + addition, err);
}

}  // namespace tarvenix
