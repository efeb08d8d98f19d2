#ifndef COMPILER_ARCHIVE_PLAN_H_
#define COMPILER_ARCHIVE_PLAN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/installer_description.h"

namespace tarvenix {

// One archive entry copied from a file, or a directory entry.
struct PlannedEntry {
  std::string name;    // full entry name; a directory's ends in "/"
  std::string source;  // the file to copy; empty for a directory
  int64_t mtime = 0;   // seconds since 1970 UTC
  int line = 0;        // description line that brought it in
};

// The entries taken from files, in archive order:
//   "META-INF/" (which alone carries the Java archive marker) and the
//   installer manifest; the code items in description order, each file
//   preceded by directory entries for those of its folders not yet given,
//   each tree's own folders included; "uninstaller-META-INF/" and its
//   manifest; then "resources/" + name for every resource, without directory
//   entries.
// Directory entries take `generated_mtime`; files their own modification time.
//
// Errors ("<description>:<line>: ..."): a missing or unreadable source, a
// manifest without a "Main-Class: " line, an entry name given twice, a tree
// that would put entries under "META-INF/", "uninstaller-META-INF/" or
// "resources/".
bool PlanArchiveEntries(const InstallerDescription& description, int64_t generated_mtime,
                        std::vector<PlannedEntry>* out, std::string* err);

// The uninstaller-content lists of the description's custom data, one per
// <uninstaller-content> in order: each <entry> must name a file entry of
// `entries`; each <entries under="P"> expands to every file entry below P, in
// archive order, and must match at least one.
bool ExpandUninstallerContents(const InstallerDescription& description,
                               const std::vector<PlannedEntry>& entries,
                               std::vector<std::vector<std::string>>* out, std::string* err);

}  // namespace tarvenix

#endif  // COMPILER_ARCHIVE_PLAN_H_
