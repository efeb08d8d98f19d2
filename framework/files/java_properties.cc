/*
 * Parses Java properties text in three stages: physical lines are joined into logical ones, each
 * logical line is split into key and value, and only then are the escapes in both halves decoded.
 * The order matters, because an escaped separator has to be still recognisable as escaped when the
 * split is made. The file reader is a thin layer that loads the text under a size limit and puts
 * the path in front of parse errors.
 */
#include "framework/files/java_properties.h"

#include <cstdint>
#include <vector>

#include "common/bounded_read.h"
#include "common/file_util.h"
#include "common/utf8.h"

namespace tarvenix {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f'; }

// Splits into logical lines: continuations joined, comments and blank lines
// dropped, escapes still in place.
std::vector<std::string> LogicalLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  bool continuing = false;
  size_t pos = 0;
  // `<=` allows one last pass when the text ends in a line end. A pending continuation such as
  // "k=a\" plus newline is completed there by an empty line.
  while (pos <= text.size()) {
    size_t end = pos;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    std::string_view natural = text.substr(pos, end - pos);
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
      pos = end + 2;
    } else {
      pos = end + 1;
    }
    size_t start = 0;
    while (start < natural.size() && IsBlank(natural[start])) ++start;
    natural.remove_prefix(start);
    // Dropped before backslashes are counted, so a comment ending in a backslash does not
    // continue. After a continuation neither test applies: '#' is text, and a blank line ends the
    // logical line.
    if (!continuing && (natural.empty() || natural[0] == '#' || natural[0] == '!')) {
      if (end >= text.size()) break;
      continue;
    }
    size_t backslashes = 0;
    while (backslashes < natural.size() && natural[natural.size() - 1 - backslashes] == '\\') {
      ++backslashes;
    }
    // Backslashes pair up from the left, so an odd run leaves one unpaired at the end, and that
    // one is removed. Three become an escaped pair plus a continuation; two are just the pair.
    if (backslashes % 2 == 1) {
      current.append(natural.substr(0, natural.size() - 1));
      continuing = true;
      if (end >= text.size()) {
        lines.push_back(std::move(current));
        break;
      }
      continue;
    }
    current.append(natural);
    lines.push_back(std::move(current));
    current.clear();
    continuing = false;
    if (end >= text.size()) break;
  }
  return lines;
}

bool Unescape(std::string_view s, std::string* out, std::string* err) {
  out->clear();
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c != '\\' || i + 1 >= s.size()) {
      *out += c;
      continue;
    }
    char e = s[++i];
    switch (e) {
      case 't':
        *out += '\t';
        break;
      case 'n':
        *out += '\n';
        break;
      case 'r':
        *out += '\r';
        break;
      case 'f':
        *out += '\f';
        break;
      case 'u': {
        // `i` is at the 'u', so the last of the four digits is s[i + 4] and must lie inside the
        // text.
        if (i + 4 >= s.size()) {
          *err = "Malformed \\uxxxx encoding.";
          return false;
        }
        uint32_t cp = 0;
        for (int k = 1; k <= 4; ++k) {
          char h = s[i + k];
          cp <<= 4;
          if (h >= '0' && h <= '9') {
            cp |= static_cast<uint32_t>(h - '0');
          } else if (h >= 'a' && h <= 'f') {
            cp |= static_cast<uint32_t>(h - 'a' + 10);
          } else if (h >= 'A' && h <= 'F') {
            cp |= static_cast<uint32_t>(h - 'A' + 10);
          } else {
            *err = "Malformed \\uxxxx encoding.";
            return false;
          }
        }
        // Moves to the last digit; the loop's own increment then steps past it.
        i += 4;
        AppendUtf8(cp, out);
        break;
      }
      default:
        *out += e;
    }
  }
  return true;
}

}  // namespace

bool ParseJavaProperties(std::string_view text, std::map<std::string, std::string>* out,
                         std::string* err) {
  out->clear();
  for (const std::string& line : LogicalLines(text)) {
    size_t key_end = 0;
    while (key_end < line.size()) {
      char c = line[key_end];
      if (c == '\\') {
        key_end += 2;
        continue;
      }
      if (c == '=' || c == ':' || IsBlank(c)) break;
      ++key_end;
    }
    // Keeps the substr calls below in range should the two-step jump overshoot.
    if (key_end > line.size()) key_end = line.size();
    size_t value_start = key_end;
    while (value_start < line.size() && IsBlank(line[value_start])) ++value_start;
    // At most one separator is consumed, so `k=a=b:c` gives the value `a=b:c`. With `c 3` the
    // blanks alone separate.
    if (value_start < line.size() && (line[value_start] == '=' || line[value_start] == ':')) {
      ++value_start;
      while (value_start < line.size() && IsBlank(line[value_start])) ++value_start;
    }
    std::string key, value;
    // A failure here leaves the pairs of earlier lines in *out.
    if (!Unescape(std::string_view(line).substr(0, key_end), &key, err) ||
        !Unescape(std::string_view(line).substr(value_start), &value, err)) {
      return false;
    }
    (*out)[key] = value;
  }
  return true;
}

bool ReadJavaPropertiesFile(const std::string& path, std::map<std::string, std::string>* out,
                            std::string* err) {
  std::string text;
  // When reading fails, *out is left untouched, since only the parser clears it.
  if (!ReadFileUpTo(path, kMaxInputFileBytes, &text, err)) return false;
  if (!ParseJavaProperties(text, out, err)) {
    *err = path + ": " + *err;
    return false;
  }
  return true;
}

}  // namespace tarvenix
