#ifndef COMPILER_DESCRIPTION_PARSER_H_
#define COMPILER_DESCRIPTION_PARSER_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "compiler/installer_description.h"

namespace tarvenix {

// Build-time names given as `-D name=value`; a description refers to them as
// ${name} inside any attribute value. "$${" stands for a literal "${".
using BuildDefines = std::map<std::string, std::string>;

// Reads an installer description (format "1", see compiler/README.md).
//
// Every problem is reported as "<path>:<line>: <what is wrong>", one a line in
// document order, and nothing is returned. Independent problems are all
// reported; XML syntax, a wrong root element and an unsupported format stop the
// reading at once. The problems are: XML syntax, unknown or repeated elements and attributes,
// missing required ones, malformed values (booleans are "true"/"false" only), unknown
// ${names}, invalid entry names and target paths, duplicate names. Relative
// source paths are resolved against the description's directory (pack items
// against their pack's `source`). Nothing is read besides the description.
//
// When the description was read to its end despite problems, `partial` (if
// given) receives the parts that were sound, so further checks on them can be
// reported in the same run.
std::optional<InstallerDescription> ParseDescriptionFile(const std::string& path,
                                                         const BuildDefines& defines,
                                                         std::string* err,
                                                         InstallerDescription* partial = nullptr);

// The same for a description held in memory; `path` names it in messages and
// its directory anchors relative source paths.
std::optional<InstallerDescription> ParseDescriptionText(std::string_view text,
                                                         const std::string& path,
                                                         const BuildDefines& defines,
                                                         std::string* err,
                                                         InstallerDescription* partial = nullptr);

// True when `name` can be an archive entry path: relative, "/" separated, no
// empty, "." or ".." component, no backslash. A trailing "/" is allowed when
// `allow_trailing_slash`.
bool IsValidEntryName(std::string_view name, bool allow_trailing_slash = false);

}  // namespace tarvenix

#endif  // COMPILER_DESCRIPTION_PARSER_H_
