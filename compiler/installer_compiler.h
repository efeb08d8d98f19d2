#ifndef COMPILER_INSTALLER_COMPILER_H_
#define COMPILER_INSTALLER_COMPILER_H_

#include <cstdint>
#include <optional>
#include <string>

#include "compiler/installer_description.h"
#include "compiler/progress_display.h"

namespace tarvenix {

struct CompileOptions {
  std::string output;  // the installer file to write
  // Seconds since 1970 UTC for every entry's time; otherwise files take their
  // own modification time and generated entries the description's.
  std::optional<int64_t> fixed_time;
  // SOURCE_DATE_EPOCH: when set, every time the installer records is this one
  // (seconds since 1970 UTC), the entries' (unless fixed_time is given) and
  // the payload files' that the installed files receive, so that two
  // checkouts of the same inputs give the same bytes whatever their times.
  std::optional<int64_t> source_date_epoch;
  unsigned threads = 0;  // compression threads; 0: one per processor
  // Deflate level of every entry. 3 rather than zlib's usual 6: on payloads
  // that mix compressed formats (archives, PDFs) with text, it gives output
  // within about 1% of level 6 for 40% less processor time.
  int level = 3;
  ProgressDisplay* progress = nullptr;  // may be null
};

// Builds an installer file from `description`: the launcher's bytes followed
// by the installer archive, whose entries are, in order, those of
// PlanArchiveEntries up to the resources, the descriptor records, the
// description's resources, one stream per pack and "resources/packs.info".
//
// Everything that can be checked before writing is checked first (the payload
// scan, sources, manifests, uninstaller contents). The file is written beside
// `options.output` under a temporary name and renamed into place, mode 0755,
// only when complete; on any failure nothing is left at the output path and an
// older file there stays as it was.
//
// The same inputs give the same bytes: orders depend only on the description
// and on file names, never on the file system or on memory addresses.
bool CompileInstaller(const InstallerDescription& description, const CompileOptions& options,
                      std::string* err);

}  // namespace tarvenix

#endif  // COMPILER_INSTALLER_COMPILER_H_
