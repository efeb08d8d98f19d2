/*
 * Turns .properties text into an ordered list of key and value pairs and back again. Parse settles
 * the character set for the whole input, then walks it with a single cursor: it joins continued
 * lines into one logical line, splits that into key and value, and undoes the escapes last, so an
 * escaped separator cannot split. Pairs enter the list through Set, which is where repeated keys
 * collapse. Serialize goes the other way, while Load and Save add the file access.
 */
#include "framework/files/properties_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "common/atomic_file.h"
#include "common/bounded_read.h"
#include "common/file_util.h"
#include "common/scoped_fd.h"
#include "common/utf8.h"

namespace tarvenix {
namespace {

// Relies on NextUtf8CodePoint moving pos past the character it decoded. Empty and pure ASCII text
// pass.
bool IsUtf8(std::string_view text) {
  uint32_t cp;
  for (size_t pos = 0; pos < text.size();) {
    if (!NextUtf8CodePoint(text, &pos, &cp)) return false;
  }
  return true;
}

// CR and LF are not blanks here, so a loop that skips blanks stops at the line end instead of
// running into the next line.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f'; }

// What a Java string's lone surrogate becomes in UTF-8.
constexpr char kUnpairedSurrogate = '?';

// Gives -1 for a non-digit, which Unescape turns into its error.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes the escapes of a key or value (Properties.loadConvert). \uXXXX gives
// a UTF-16 unit; a high surrogate followed by a low one is one character. The
// runtime accepts a surrogate without its other half, and such a string turns
// into "?" wherever it leaves the runtime as UTF-8 (a file name, an output
// line): that is what the installer would have used, so it is what we keep.
bool Unescape(std::string_view in, std::string* out, std::string* err) {
  out->clear();
  uint32_t high = 0;  // a pending high surrogate
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    uint32_t unit = 0;
    bool escaped_unit = false;
    if (c == '\\' && i + 1 < in.size()) {
      c = in[++i];
      if (c == 'u') {
        if (in.size() - i - 1 < 4) {
          *err = "malformed \\uxxxx escape";
          return false;
        }
        for (int k = 0; k < 4; ++k) {
          int digit = HexDigit(in[++i]);
          if (digit < 0) {
            *err = "malformed \\uxxxx escape";
            return false;
          }
          // Each digit shifts the earlier ones up four bits: 0, 0, e, 9 give 0xE9.
          unit = (unit << 4) | static_cast<uint32_t>(digit);
        }
        escaped_unit = true;
      } else if (c == 't') {
        c = '\t';
      } else if (c == 'r') {
        c = '\r';
      } else if (c == 'n') {
        c = '\n';
      } else if (c == 'f') {
        c = '\f';
      }
    } else if (c == '\\') {
      continue;  // a lone backslash at the very end: the runtime drops it too
    }
    // A pending high surrogate is settled before the current character is handled, so the output
    // keeps the order of the input.
    if (high != 0) {
      if (escaped_unit && unit >= 0xDC00 && unit <= 0xDFFF) {
        // For D83D DE00: 0x3D shifted by 10 is 0xF400, plus 0x200 and 0x10000 gives U+1F600.
        AppendUtf8(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), out);
        high = 0;
        continue;
      }
      *out += kUnpairedSurrogate;
      // The unit that failed to complete the pair still goes through the tests below, so D800 D83D
      // DE00 gives "?" and then one whole character.
      high = 0;
    }
    if (!escaped_unit) {
      *out += c;
    } else if (unit >= 0xD800 && unit <= 0xDBFF) {
      high = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      *out += kUnpairedSurrogate;
    } else {
      AppendUtf8(unit, out);
    }
  }
  if (high != 0) *out += kUnpairedSurrogate;
  return true;
}

// Writes the low 16 bits, highest digit first. Callers split a code point above 0xFFFF into
// surrogates beforehand, as its upper bits would be lost here.
void AppendUnicodeEscape(uint32_t unit, std::string* out) {
  static const char kHex[] = "0123456789ABCDEF";
  *out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) *out += kHex[(unit >> shift) & 0xF];
}

// Properties.saveConvert with Unicode escapes.
void AppendEscaped(std::string_view text, bool is_key, std::string* out) {
  // In a value one escaped blank at the start is enough: the reader stops skipping at the
  // backslash, so the blanks after it survive.
  bool first = true;
  for (size_t pos = 0; pos < text.size(); first = false) {
    uint32_t cp;
    // A byte that does not decode is taken as a code point of its own, and pos moves by one so
    // that the loop goes on.
    if (!NextUtf8CodePoint(text, &pos, &cp)) cp = static_cast<uint8_t>(text[pos++]);
    switch (cp) {
      case ' ':
        *out += is_key || first ? "\\ " : " ";
        break;
      case '\t':
        *out += "\\t";
        break;
      case '\n':
        *out += "\\n";
        break;
      case '\r':
        *out += "\\r";
        break;
      case '\f':
        *out += "\\f";
        break;
      case '\\':
      case '=':
      case ':':
      case '#':
      case '!':
        *out += '\\';
        *out += static_cast<char>(cp);
        break;
      default:
        if (cp < 0x20 || cp > 0x7E) {
          if (cp > 0xFFFF) {
            // For U+1F600 the rest is 0xF600: its upper bits 0x3D give D83D, its lower ten bits
            // 0x200 give DE00.
            AppendUnicodeEscape(0xD800 + ((cp - 0x10000) >> 10), out);
            AppendUnicodeEscape(0xDC00 + ((cp - 0x10000) & 0x3FF), out);
          } else {
            AppendUnicodeEscape(cp, out);
          }
        } else {
          *out += static_cast<char>(cp);
        }
    }
  }
}

}  // namespace

// *out is assigned after the last line has parsed, so a failure leaves the caller's object as it
// was.
bool PropertiesFile::Parse(std::string_view input, std::string_view name, PropertiesFile* out,
                           std::string* err) {
  std::string text;
  // The choice covers the whole input: a single malformed byte makes all of it ISO-8859-1, where a
  // byte's value is its code point.
  if (IsUtf8(input)) {
    text = input;
  } else {
    for (char c : input) AppendUtf8(static_cast<uint8_t>(c), &text);
  }
  PropertiesFile result;
  const size_t n = text.size();
  size_t pos = 0;
  size_t line = 1;
  auto at_line_end = [&] { return text[pos] == '\n' || text[pos] == '\r'; };
  auto consume_line_end = [&] {
    // CR LF is stepped over as one line end; taken as two it would put the line numbers of errors
    // off.
    pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
    ++line;
  };
  while (pos < n) {
    while (pos < n && IsBlank(text[pos])) ++pos;
    if (pos == n) break;
    if (at_line_end()) {
      consume_line_end();
      continue;
    }
    // A comment stops at its natural line end even after a backslash; continuation is looked for
    // in entries alone.
    if (text[pos] == '#' || text[pos] == '!') {
      while (pos < n && !at_line_end()) ++pos;
      if (pos < n) consume_line_end();
      continue;
    }

    // Errors name the line where the entry starts, even if the bad escape stands on a continuation
    // line.
    const size_t first_line = line;
    std::string logical;
    for (;;) {
      size_t end = std::min(text.find_first_of("\r\n", pos), n);
      logical.append(text, pos, end - pos);
      pos = end;
      // The count may run back into text joined earlier. That text ends in an even number of
      // backslashes once its continuation mark is popped, so the parity is still that of the
      // current line.
      size_t backslashes = 0;
      while (backslashes < logical.size() && logical[logical.size() - 1 - backslashes] == '\\') {
        ++backslashes;
      }
      bool continued = backslashes % 2 == 1;
      if (continued) logical.pop_back();
      if (pos < n) consume_line_end();
      if (!continued || pos == n) break;
      while (pos < n && IsBlank(text[pos])) ++pos;
    }

    // With no separator found, these defaults make the whole line the key and leave the value
    // empty.
    size_t key_end = 0;
    size_t value_start = logical.size();
    bool has_separator = false;
    bool escaped = false;
    for (; key_end < logical.size(); ++key_end) {
      char c = logical[key_end];
      if (!escaped && (c == '=' || c == ':')) {
        value_start = key_end + 1;
        has_separator = true;
        break;
      }
      if (!escaped && IsBlank(c)) {
        value_start = key_end + 1;
        break;
      }
      escaped = c == '\\' && !escaped;
    }
    // Skips blanks and at most one separator. In "c = = d" the key ended at a blank, the first '='
    // is consumed here, and the second starts the value "= d".
    for (; value_start < logical.size(); ++value_start) {
      char c = logical[value_start];
      if (IsBlank(c)) continue;
      if (has_separator || (c != '=' && c != ':')) break;
      has_separator = true;
    }
    std::string key, value, escape_err;
    if (!Unescape(std::string_view(logical).substr(0, key_end), &key, &escape_err) ||
        !Unescape(std::string_view(logical).substr(value_start), &value, &escape_err)) {
      *err = std::string(name) + ":" + std::to_string(first_line) + ": " + escape_err;
      return false;
    }
    result.Set(key, value);
  }
  *out = std::move(result);
  return true;
}

bool PropertiesFile::Load(const std::string& path, PropertiesFile* out, std::string* err) {
  std::string text;
  return ReadFileUpTo(path, kMaxInputFileBytes, &text, err) && Parse(text, path, out, err);
}

std::string PropertiesFile::Serialize(std::string_view comment) const {
  std::string out;
  if (!comment.empty()) {
    size_t start = 0;
    // The <= lets a comment that ends in a line break produce a last line holding just "#".
    while (start <= comment.size()) {
      size_t end = std::min(comment.find_first_of("\r\n", start), comment.size());
      std::string_view line = comment.substr(start, end - start);
      // Every comment line needs a sign of its own, or the reader would take it for an entry.
      if (!line.starts_with('#') && !line.starts_with('!')) out += '#';
      // Comments escape only what ISO-8859-1 lacks; escaping all of non-ASCII
      // keeps the file ASCII.
      for (size_t pos = 0; pos < line.size();) {
        uint32_t cp;
        if (!NextUtf8CodePoint(line, &pos, &cp)) cp = static_cast<uint8_t>(line[pos++]);
        if (cp >= 0x20 && cp <= 0x7E) {
          out += static_cast<char>(cp);
        } else if (cp > 0xFFFF) {
          AppendUnicodeEscape(0xD800 + ((cp - 0x10000) >> 10), &out);
          AppendUnicodeEscape(0xDC00 + ((cp - 0x10000) & 0x3FF), &out);
        } else {
          AppendUnicodeEscape(cp, &out);
        }
      }
      out += '\n';
      if (end == comment.size()) break;
      start = end + (comment.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
  }
  for (const auto& [key, value] : entries_) {
    AppendEscaped(key, true, &out);
    out += '=';
    AppendEscaped(value, false, &out);
    out += '\n';
  }
  return out;
}

bool PropertiesFile::Save(const std::string& path, std::string* err,
                          std::string_view comment) const {
  return ReplaceFile(RealFileSystem(), path, Serialize(comment), err);
}

std::optional<std::string> PropertiesFile::Get(std::string_view key) const {
  for (const auto& [k, v] : entries_) {
    if (k == key) return v;
  }
  return std::nullopt;
}

// Keeps keys unique, which lets Get and Remove stop at the first match. The search is linear, so
// parsing many distinct keys costs quadratic time.
void PropertiesFile::Set(std::string_view key, std::string_view value) {
  for (auto& [k, v] : entries_) {
    if (k == key) {
      v = value;
      return;
    }
  }
  entries_.emplace_back(key, value);
}

bool PropertiesFile::Remove(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == key) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

// The map sorts by key, so the order of the file is lost.
std::map<std::string, std::string> PropertiesFile::ToMap() const {
  return {entries_.begin(), entries_.end()};
}

}  // namespace tarvenix
