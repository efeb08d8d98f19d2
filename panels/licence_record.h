#ifndef PANELS_LICENCE_RECORD_H_
#define PANELS_LICENCE_RECORD_H_

// The record of accepted licence versions that the installed product finds in
// the per-user preferences store: one text of versions joined by ",", each
// present once, kept in a temporary slot that the product promotes itself.

#include <optional>
#include <string>
#include <string_view>

#include "framework/files/java_preferences.h"

namespace tarvenix {

// The node every page of this installer stores its preferences in.
inline constexpr char kAnalyticsPreferencesNode[] = "/com/bv/library/analyticscore";
// The licence record's key ("TarvenixLicense") with the temporary-slot suffix.
inline constexpr char kLicenceTempKey[] = "TarvenixLicenseTEMP";
// What the licence page holds when its version resource cannot be read.
inline constexpr char kUnreadableLicenceVersion[] = "Error : could not load the licence version !";

// `stored` with `version` added. Absent or empty: `version` alone. Otherwise
// the members of `stored` (split at every ",", trailing empty pieces dropped
// as Java's String.split drops them, a leading or inner empty piece kept as a
// member) with `version` added when missing, each member once, in the order
// first seen, joined by ",".
std::string MergeLicenceVersions(const std::optional<std::string>& stored,
                                 std::string_view version);

// Merges `version` into the temporary slot of `preferences`, in one
// read-modify-write under the store's lock so that a running product cannot
// slip a change in between. Does nothing (and succeeds) for an empty version
// or kUnreadableLicenceVersion. False with *err when the store fails; the
// stored value then stays as it was.
bool RecordLicenceVersion(JavaUserPreferences& preferences, std::string_view version,
                          std::string* err);

}  // namespace tarvenix

#endif  // PANELS_LICENCE_RECORD_H_
