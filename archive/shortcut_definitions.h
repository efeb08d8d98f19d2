#ifndef ARCHIVE_SHORTCUT_DEFINITIONS_H_
#define ARCHIVE_SHORTCUT_DEFINITIONS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/variable_substitution.h"

namespace tarvenix {

// The shortcut specification: which shortcuts the shortcut page offers.
//
// Document (UTF-8): root "shortcuts" with
//   <skipIfNotSupported/>                 skip the page where shortcuts are unsupported
//   <programGroup defaultName=".." location=".."/>   the suggested program group
//   <shortcut name=".." .../>             one per shortcut, attributes below
// Installer variables are replaced in the whole text before it is parsed.
// Other elements and attributes are ignored; of several programGroup elements
// the first counts.

struct ShortcutProgramGroup {
  std::string default_name;  // "defaultName", path parts as written (backslashes kept)
  std::string location;      // "location", e.g. "startMenu" or "applications"
};

struct ShortcutEntry {
  std::string name;               // "name", required
  std::string description;        // "description"
  std::string type;               // "type", e.g. "Application"
  std::string target;             // "target"
  std::string command_line;       // "commandLine"
  std::string working_directory;  // "workingDirectory"
  std::string icon_file;          // "iconFile"
  int icon_index = 0;             // "iconIndex", a decimal number, default 0
  // Placements, each "yes"/"true" or "no"/"false" (any case); absent or empty
  // is false.
  bool program_group = false;  // "programGroup": inside the program group
  bool desktop = false;        // "desktop"
  bool applications = false;   // "applications"
  bool start_menu = false;     // "startMenu"
  bool startup = false;        // "startup"
  std::string encoding;        // "encoding"
};

struct ShortcutSpec {
  bool skip_if_not_supported = false;
  std::optional<ShortcutProgramGroup> program_group;
  std::vector<ShortcutEntry> shortcuts;  // document order
};

// Replaces variables through `variables` (each value escaped for XML, so a
// value holding '&', '<' or a quote comes out of the parse as written), then
// parses. Fails on malformed XML, another root, a shortcut without a name, a
// placement that is not yes/no/true/false and an icon index that is not a
// number; `name` names the resource in the message. *out is set only on
// success.
bool ParseShortcutSpec(std::string_view bytes, std::string_view name,
                       const VariableLookup& variables, ShortcutSpec* out, std::string* err);

// Resource names to try for the shortcut file, in order, for a runtime whose
// "os.name" is `os_name`: the system's variant, then the common one.
//   Windows (lower-cased name contains "win"):  "Win_shortcutSpec.xml"
//   macOS (lower-cased name is "mac", then anything, then "os"): "Mac_shortcutSpec.xml"
//   anything else (Linux and other Unix-likes): "Unix_shortcutSpec.xml"
// followed by "shortcutSpec.xml".
std::vector<std::string> ShortcutSpecResourceNames(std::string_view os_name);

}  // namespace tarvenix

#endif  // ARCHIVE_SHORTCUT_DEFINITIONS_H_
