/*
 * Turns registry changes into text lines and back. Encoding joins kind, root and escaped key with
 * tabs, plus the name for a value; decoding cuts at line feeds, splits at tabs and unescapes.
 * Escaping keeps both separators out of the fields, so the cuts are unambiguous. The first bad
 * line ends decoding, and the caller's list is replaced only when the whole text has been read.
 */
#include "framework/base/registry_changes.h"

#include <array>
#include <utility>

namespace tarvenix {
namespace {

using Root = RegistryHandler::Root;

// Used for both directions, so writing and reading a root cannot disagree.
constexpr std::array<std::pair<Root, std::string_view>, 5> kRootNames = {{
    {Root::kClassesRoot, "HKCR"},
    {Root::kCurrentUser, "HKCU"},
    {Root::kLocalMachine, "HKLM"},
    {Root::kUsers, "HKU"},
    {Root::kCurrentConfig, "HKCC"},
}};

std::string_view RootName(Root root) {
  for (const auto& [r, name] : kRootNames) {
    if (r == root) return name;
  }
  return "HKLM";
}

bool RootFromName(std::string_view name, Root* root) {
  for (const auto& [r, n] : kRootNames) {
    if (n == name) {
      *root = r;
      return true;
    }
  }
  return false;
}

std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      // The escape sign is escaped too: a key holding the literal text "%09" is written "%2509"
      // and reads back as "%09", not as a tab.
      case '%':
        out += "%25";
        break;
      case '\t':
        out += "%09";
        break;
      case '\r':
        out += "%0D";
        break;
      case '\n':
        out += "%0A";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Accepts only the four codes Escape writes, with capital letters; "%0a" or "%41" fails. After a
// failure *out holds the part decoded so far.
bool Unescape(std::string_view text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *out += text[i];
      continue;
    }
    // substr stops at the end of the text, so a cut-off code such as "%4" yields "4", which
    // matches nothing and fails.
    std::string_view code = text.substr(i + 1, 2);
    if (code == "25") {
      *out += '%';
    } else if (code == "09") {
      *out += '\t';
    } else if (code == "0D") {
      *out += '\r';
    } else if (code == "0A") {
      *out += '\n';
    } else {
      return false;
    }
    i += 2;
  }
  return true;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    // Without a further tab the length is huge and substr takes the rest. Empty fields are kept:
    // "key\tHKLM\t" gives three, the last one empty.
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

bool DecodeLine(std::string_view line, RegistryChange* change) {
  std::vector<std::string_view> fields = Fields(line);
  if (fields.size() == 3 && fields[0] == "key") {
    change->kind = RegistryChange::Kind::kKeyCreated;
  } else if (fields.size() == 4 && fields[0] == "value") {
    change->kind = RegistryChange::Kind::kValueSet;
    // An empty name passes, since it stands for the default value; an empty key is refused below.
    if (!Unescape(fields[3], &change->name)) return false;
  } else {
    return false;
  }
  return RootFromName(fields[1], &change->root) && Unescape(fields[2], &change->key) &&
         !change->key.empty();
}

}  // namespace

std::string EncodeRegistryChanges(const std::vector<RegistryChange>& changes) {
  std::string out;
  for (const RegistryChange& change : changes) {
    bool value = change.kind == RegistryChange::Kind::kValueSet;
    out += value ? "value\t" : "key\t";
    out += RootName(change.root);
    out += '\t';
    out += Escape(change.key);
    if (value) out += "\t" + Escape(change.name);
    out += '\n';
  }
  return out;
}

bool DecodeRegistryChanges(std::string_view text, std::string_view source,
                           std::vector<RegistryChange>* out, std::string* err) {
  std::vector<RegistryChange> changes;
  size_t number = 0;
  while (!text.empty()) {
    ++number;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line feed is accepted. It needs its own branch because npos + 1 wraps
    // to 0, which would read the same text again forever.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    RegistryChange change;
    if (!DecodeLine(line, &change)) {
      *err = std::string(source) + ": line " + std::to_string(number) +
             " is not a registry change: " + std::string(line);
      return false;
    }
    changes.push_back(std::move(change));
  }
  *out = std::move(changes);
  return true;
}

}  // namespace tarvenix
