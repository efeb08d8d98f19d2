#ifndef COMPILER_PACK_CATALOGUE_H_
#define COMPILER_PACK_CATALOGUE_H_

#include <string>
#include <vector>

#include "archive/pack_info_record.h"
#include "compiler/pack_scanner.h"

namespace tarvenix {

// What goes into one pack's stream: its stored files, in stream order.
struct PackStreamPlan {
  std::string entry_name;                // "resources/packs/pack-" + pack name
  std::vector<const PackEntry*> stored;  // point into the scanned packs
  uint64_t length = 0;                   // sum of the stored sizes
};

struct PackCatalogue {
  std::vector<PackInfoRecord> packs;    // the catalogue, in installation order
  std::vector<PackStreamPlan> streams;  // parallel to `packs`
};

// Builds the catalogue records and the stream plans from the scanned packs.
//
// A payload file (the same file on disk: device and inode) that an earlier
// pack already stores is not stored again: its record is linked, carrying the
// full record of the stored copy, with its own stream offset -1 and no stream
// name. Within a pack every file is stored. Stored files get stream offsets
// that are the sum of the sizes before them; directories get -1. Sizes are the
// scanned ones: the stream writer must deliver exactly those bytes.
//
// Records carry no build-machine path: a PackFile's packedFile is its target
// path below the installation directory.
bool BuildPackCatalogue(const std::vector<ScannedPack>& packs, PackCatalogue* out,
                        std::string* err);

}  // namespace tarvenix

#endif  // COMPILER_PACK_CATALOGUE_H_
