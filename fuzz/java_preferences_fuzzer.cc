// Feeds arbitrary bytes to the preferences store's prefs.xml reader, as a
// node file another program (or a damaged disk) left behind, and then does
// what an update does: merges keys into what was read and writes the node out.
// Each key put in that the store accepts must come back with its value, the
// written file must be well-formed XML the reader takes again, and a refusal
// must say why. Node names map to directory names that stay one directory
// level and differ for different names.
//
// Input: the prefs.xml text, then optionally a NUL byte and the keys to merge
// as records "key \x1f value" separated by \x1e.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "framework/files/java_preferences_xml.h"

namespace {

using tarvenix::PreferenceEntries;

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

void CheckDirectoryNames(const PreferenceEntries& entries) {
  std::set<std::string> names;
  size_t count = 0;
  for (const auto& [key, value] : entries) {
    if (key.empty()) continue;  // no node has an empty name
    ++count;
    const std::string dir = tarvenix::PreferencesDirectoryName(key);
    if (dir.empty() || dir == "." || dir == ".." || dir.find('/') != std::string::npos ||
        dir.find('\0') != std::string::npos) {
      std::abort();
    }
    names.insert(dir);
  }
  if (names.size() != count) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view xml = input.substr(0, nul);

  PreferenceEntries entries;
  std::string err;
  if (!tarvenix::DecodePreferencesXml(xml, &entries, &err)) {
    if (err.empty()) std::abort();
    entries.clear();
  }
  for (const auto& [key, value] : entries) {
    if (!tarvenix::CheckPreferenceText(key, tarvenix::kMaxPreferenceKeyLength, "key", &err) ||
        !tarvenix::CheckPreferenceText(value, tarvenix::kMaxPreferenceValueLength, "value", &err)) {
      std::abort();  // the reader let through what the writer may not write
    }
  }

  PreferenceEntries merged = entries;
  if (nul != std::string_view::npos) {
    for (std::string_view record : Split(input.substr(nul + 1), '\x1e')) {
      const size_t cut = record.find('\x1f');
      const std::string key(record.substr(0, cut));
      const std::string value(cut == std::string_view::npos ? "" : record.substr(cut + 1));
      std::string why;
      if (!tarvenix::CheckPreferenceText(key, tarvenix::kMaxPreferenceKeyLength, "key", &why) ||
          !tarvenix::CheckPreferenceText(value, tarvenix::kMaxPreferenceValueLength, "value",
                                         &why)) {
        if (why.empty()) std::abort();
        continue;
      }
      merged[key] = value;
    }
  }

  const std::string written = tarvenix::EncodePreferencesXml(merged);
  pugi::xml_document doc;
  if (!doc.load_buffer(written.data(), written.size(), pugi::parse_full)) std::abort();
  if (std::string_view(doc.document_element().name()) != "map") std::abort();
  PreferenceEntries again;
  if (!tarvenix::DecodePreferencesXml(written, &again, &err)) std::abort();
  if (again != merged) std::abort();
  if (tarvenix::EncodePreferencesXml(again) != written) std::abort();
  CheckDirectoryNames(merged);
  return 0;
}
