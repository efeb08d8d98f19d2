/*
 * Declares the console preferences record, the Java identity it is stored under, and the functions
 * that convert it to and from a serialized resource.
 */
#ifndef ARCHIVE_CONSOLE_PREFS_RECORD_H_
#define ARCHIVE_CONSOLE_PREFS_RECORD_H_

// Preferences of the console mode, resource "ConsolePrefs":
//
//   com.izforge.izpack.api.data.ConsolePrefs  serial 4563261006203097483
//   flags 0x02; one field: Z enableConsoleReader

#include <cstdint>
#include <string>
#include <string_view>

#include "archive/java_object.h"

namespace tarvenix {

inline constexpr std::string_view kConsolePrefsResourceName = "ConsolePrefs";
inline constexpr std::string_view kConsolePrefsClassName =
    "com.izforge.izpack.api.data.ConsolePrefs";
// Java deserialization rejects a stream whose serial number differs from that of the loaded class,
// so this must change only together with the Java side.
inline constexpr int64_t kConsolePrefsSerialVersion = 4563261006203097483;

struct ConsolePrefsRecord {
  bool enable_console_reader = false;

  bool operator==(const ConsolePrefsRecord&) const = default;
};

// The reference is to a static built once, so it can be kept.
const JavaClassDescPtr& ConsolePrefsClassDesc();

bool EncodeConsolePrefs(const ConsolePrefsRecord& prefs, std::string* out, std::string* err);
bool DecodeConsolePrefs(std::string_view data, ConsolePrefsRecord* out, std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_CONSOLE_PREFS_RECORD_H_
