/*
 * Turns an install log into text and back, one entry a line: the installation directory first,
 * then the files in order. Escaping keeps line feeds out of the entries, so decoding can split at
 * raw line feeds first and unescape each piece afterwards.
 */
#include "framework/files/install_log.h"

namespace tarvenix {

std::string EscapeInstallLogLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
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

bool UnescapeInstallLogLine(std::string_view line, std::string* out, std::string* err) {
  out->clear();
  out->reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') {
      *out += line[i];
      continue;
    }
    // A backslash at the end of the line yields NUL, which matches no escape and is refused.
    char next = i + 1 < line.size() ? line[i + 1] : '\0';
    if (next == '\\') {
      *out += '\\';
    } else if (next == 'n') {
      *out += '\n';
    } else if (next == 'r') {
      *out += '\r';
    } else {
      *err = "bad escape at column " + std::to_string(i + 1);
      return false;
    }
    // Together with the loop's own step this passes both characters; otherwise the second of two
    // backslashes would start another escape.
    ++i;
  }
  return true;
}

std::string EncodeInstallLog(const InstallLog& log) {
  std::string out = EscapeInstallLogLine(log.install_path) + "\n";
  for (const std::string& file : log.files) {
    out += EscapeInstallLogLine(file);
    out += '\n';
  }
  return out;
}

bool DecodeInstallLog(std::string_view text, InstallLog* out, std::string* err) {
  if (text.empty()) {
    *err = "install.log: empty, the installation directory is missing";
    return false;
  }
  if (text.back() != '\n') {
    *err = "install.log: the last line is not ended (truncated?)";
    return false;
  }
  // Filled locally, so *out stays unchanged when a line is bad.
  InstallLog log;
  size_t pos = 0;
  size_t line_number = 0;
  while (pos < text.size()) {
    // Always finds a line feed, since the text was checked to end with one.
    size_t end = text.find('\n', pos);
    std::string value;
    ++line_number;
    if (!UnescapeInstallLogLine(text.substr(pos, end - pos), &value, err)) {
      *err = "install.log: line " + std::to_string(line_number) + ": " + *err;
      return false;
    }
    if (line_number == 1) {
      log.install_path = std::move(value);
    } else {
      log.files.push_back(std::move(value));
    }
    pos = end + 1;
  }
  *out = std::move(log);
  return true;
}

}  // namespace tarvenix
