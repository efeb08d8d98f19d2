/*
 * Replaces variable references in one left-to-right pass, for plain text or for text about to be
 * parsed as XML. Both public functions share one scanner that copies literal text, asks the lookup
 * for names and appends the values. Values go straight to the output and are not scanned again, so
 * a reference inside a value cannot expand or loop.
 */
#include "archive/variable_substitution.h"

#include <algorithm>

namespace tarvenix {

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

void AppendXmlEscaped(std::string* out, std::string_view value) {
  for (char c : value) {
    switch (c) {
      case '&':
        out->append("&amp;");
        break;
      case '<':
        out->append("&lt;");
        break;
      case '>':
        out->append("&gt;");
        break;
      case '"':
        out->append("&quot;");
        break;
      case '\'':
        out->append("&apos;");
        break;
      default:
        out->push_back(c);
    }
  }
}

std::string Substitute(std::string_view text, const VariableLookup& lookup, bool xml_escape) {
  std::string out;
  out.reserve(text.size());
  auto append_value = [&](const std::string& value) {
    if (xml_escape) {
      AppendXmlEscaped(&out, value);
    } else {
      out.append(value);
    }
  };
  size_t i = 0;
  while (i < text.size()) {
    const size_t dollar = text.find('$', i);
    if (dollar == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, dollar - i));
    i = dollar + 1;

    if (i < text.size() && text[i] == '{') {
      // Stopping at a '$' or '{' as well as '}' keeps an unclosed reference from swallowing a
      // later one: in "${A $A}" the search ends at the second '$', the first is written literally,
      // and the inner $A is still replaced.
      const size_t close = text.find_first_of("${}", i + 1);
      if (close != std::string_view::npos && text[close] == '}' && close > i + 1) {
        const std::string_view name = text.substr(i + 1, close - i - 1);
        if (std::optional<std::string> value = lookup(name)) {
          append_value(*value);
        } else {
          out.append(text.substr(dollar, close + 1 - dollar));
        }
        i = close + 1;
        continue;
      }
      out.push_back('$');
      continue;
    }

    size_t run = 0;
    while (i + run < text.size() && IsNameChar(text[i + run])) ++run;
    bool replaced = false;
    // Longest prefix first: with A and AB known, "$ABC" tries ABC, then AB, which matches, and C
    // remains as text. An empty value still counts as found.
    for (size_t len = std::min(run, kMaxBareVariableName); len > 0; --len) {
      if (std::optional<std::string> value = lookup(text.substr(i, len))) {
        append_value(*value);
        i += len;
        replaced = true;
        break;
      }
    }
    // Only the '$' is written; i still points just after it, so the next round copies the name as
    // ordinary text.
    if (!replaced) out.push_back('$');
  }
  return out;
}

}  // namespace

VariableLookup MapVariableLookup(const std::map<std::string, std::string, std::less<>>& values) {
  // Captures the map by reference. Its transparent comparator lets find take the view without
  // building a string.
  return [&values](std::string_view name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

std::string SubstituteVariables(std::string_view text, const VariableLookup& lookup) {
  return Substitute(text, lookup, false);
}

std::string SubstituteVariablesForXml(std::string_view text, const VariableLookup& lookup) {
  return Substitute(text, lookup, true);
}

}  // namespace tarvenix
