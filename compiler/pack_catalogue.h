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

// Builds the catalogue records and the stream plans from the scanned packs,
// by BuildPackCatalogueRecords (archive/pack_catalogue_builder.h): a payload
// file is the same file on disk (device and inode), so one that an earlier
// pack already stores is linked to that copy rather than stored again. Sizes
// are the scanned ones: the stream writer must deliver exactly those bytes.
bool BuildPackCatalogue(const std::vector<ScannedPack>& packs, PackCatalogue* out,
                        std::string* err);

}  // namespace tarvenix

#endif  // COMPILER_PACK_CATALOGUE_H_
