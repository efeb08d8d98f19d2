/*
 * Expands numbered placeholders in one left-to-right pass that copies literals, toggles quoting
 * and looks up arguments. Inserted arguments go straight to the output and are not scanned again.
 * The first malformed placeholder ends the pass with the output partly written.
 */
#include "archive/message_pattern.h"

namespace tarvenix {

namespace {

bool Fail(std::string* err, std::string_view pattern, size_t offset, std::string_view what) {
  if (err) {
    *err = "message pattern \"" + std::string(pattern) + "\": " + std::string(what) +
           " at offset " + std::to_string(offset);
  }
  return false;
}

}  // namespace

bool FormatMessagePattern(std::string_view pattern, const std::vector<std::string>& args,
                          std::string* out, std::string* err) {
  out->clear();
  out->reserve(pattern.size());
  bool quoted = false;
  size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\'') {
      // Tested before the toggle, so a doubled quote leaves the quoting state alone: '{0}''{0}'
      // gives {0}'{0}.
      if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
        out->push_back('\'');
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
      continue;
    }
    if (quoted || c != '{') {
      out->push_back(c);
      ++i;
      continue;
    }
    const size_t close = pattern.find('}', i + 1);
    if (close == std::string_view::npos) return Fail(err, pattern, i, "unmatched '{'");
    const std::string_view body = pattern.substr(i + 1, close - i - 1);
    if (body.empty()) return Fail(err, pattern, i, "empty argument index");
    int index = 0;
    for (size_t k = 0; k < body.size(); ++k) {
      const char d = body[k];
      if (d < '0' || d > '9') {
        // A comma after digits starts a format type, which the tables do not use.
        if (d == ',' && k > 0) return Fail(err, pattern, i, "unsupported format type");
        return Fail(err, pattern, i, "invalid argument index");
      }
      index = index * 10 + (d - '0');
      // Checked after each digit, so index is at most 9999 before the next multiplication and
      // 99999 after it; no number of digits can overflow the int.
      if (index >= kMaxPatternArgumentIndex) {
        return Fail(err, pattern, i, "argument index too large");
      }
    }
    if (static_cast<size_t>(index) < args.size()) {
      out->append(args[index]);
    } else {
      out->append("{").append(std::to_string(index)).append("}");
    }
    i = close + 1;
  }
  return true;
}

}  // namespace tarvenix
