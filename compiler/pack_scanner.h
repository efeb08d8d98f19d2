#ifndef COMPILER_PACK_SCANNER_H_
#define COMPILER_PACK_SCANNER_H_

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/installer_description.h"

namespace tarvenix {

// One directory or file that a pack installs, in installation order.
struct PackEntry {
  std::string target;  // "$INSTALL_PATH/..."
  std::string source;  // the payload file; for a directory, the payload directory
  bool is_directory = false;
  uint64_t size = 0;  // as scanned; the compiler records what it actually reads
  int64_t mtime_ms = 0;
  OverrideType override_type = OverrideType::kTrue;
  dev_t device = 0;
  ino_t inode = 0;
  int line = 0;  // the description line of the <file> or <tree>
};

struct ScannedPack {
  const PackSpec* spec = nullptr;  // points into the description, which must outlive this
  std::vector<PackEntry> entries;
  uint64_t total_size = 0;  // sum of the file sizes
};

// Expands the <file> and <tree> items of every pack into entries.
//
// A <file> adds one file. A <tree> adds every directory and file below its
// source (see ListSourceTree for the order), the source directory itself
// excluded, skipping targets that the pack already holds: an earlier <file>
// can so give one file of a tree its own override. A <file> whose target the
// pack already holds, a file and a directory with the same target, and an
// <executable> whose path is not a file target of its pack are errors.
// Errors read "<description>:<line>: <what>", naming the payload path.
bool ScanPacks(const InstallerDescription& description, std::vector<ScannedPack>* out,
               std::string* err);

}  // namespace tarvenix

#endif  // COMPILER_PACK_SCANNER_H_
