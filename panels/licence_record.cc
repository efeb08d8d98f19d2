/*
 * Treats the stored text as an ordered set, split at commas and joined again without repeats, and
 * runs that merge on the node's entries inside the store's Update.
 */
#include "panels/licence_record.h"

#include <algorithm>
#include <vector>

namespace tarvenix {

std::string MergeLicenceVersions(const std::optional<std::string>& stored,
                                 std::string_view version) {
  if (!stored || stored->empty()) return std::string(version);
  std::vector<std::string_view> pieces;
  // The pieces are views into `stored` and `version`; their bytes are copied once, into `joined`.
  std::string_view rest = *stored;
  for (;;) {
    size_t comma = rest.find(',');
    pieces.push_back(rest.substr(0, comma));
    // Checked after the push so that the text behind the last comma counts as a piece too: "A,B"
    // gives "A" and "B".
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  while (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
  // Added even when already stored; the first-seen filter below drops the repeat, so "A,A,B,A"
  // ends as A, B and the version.
  pieces.push_back(version);

  std::vector<std::string_view> members;
  for (std::string_view piece : pieces) {
    if (std::find(members.begin(), members.end(), piece) == members.end()) {
      members.push_back(piece);
    }
  }
  std::string joined;
  for (size_t i = 0; i < members.size(); ++i) {
    if (i > 0) joined += ',';
    joined += members[i];
  }
  return joined;
}

bool RecordLicenceVersion(JavaUserPreferences& preferences, std::string_view version,
                          std::string* err) {
  if (version.empty() || version == kUnreadableLicenceVersion) return true;
  return preferences.Update(
      kAnalyticsPreferencesNode,
      [&](PreferenceEntries& entries) {
        auto it = entries.find(kLicenceTempKey);
        std::optional<std::string> stored;
        if (it != entries.end()) stored = it->second;
        entries[kLicenceTempKey] = MergeLicenceVersions(stored, version);
      },
      err);
}

}  // namespace tarvenix
