#ifndef ARCHIVE_PACK_CATALOGUE_BUILDER_H_
#define ARCHIVE_PACK_CATALOGUE_BUILDER_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "archive/executable_file_record.h"
#include "archive/pack_file_record.h"
#include "archive/pack_info_record.h"
#include "archive/pack_record.h"

namespace tarvenix {

// One directory or file of a pack, as the pack wants it installed.
struct CatalogueEntry {
  // What the pack says about it: target_path, is_directory, override_type,
  // mtime, condition, os_constraints. The catalogue fills in the rest.
  PackFileRecord record;
  uint64_t size = 0;  // the bytes its pack's stream holds for a stored file
  // Which payload file the bytes are (for the compiler, device and inode).
  std::pair<uint64_t, uint64_t> source{};
};

struct CataloguePack {
  PackRecord pack;  // as described; the catalogue fills in its sizes
  std::vector<ExecutableFileRecord> executables;
  std::vector<CatalogueEntry> entries;
};

// What one pack's stream holds.
struct PackStreamContents {
  std::string entry_name;      // "resources/packs/pack-" + pack name
  std::vector<size_t> stored;  // indices into the pack's entries, in stream order
  uint64_t length = 0;         // sum of their sizes
};

// The catalogue records of `packs` and, parallel to them, what each pack's
// stream must hold.
//
// A payload file (same `source`) that an earlier pack already stores is not
// stored again: its record is linked, carrying the full record of the stored
// copy (and its sizes and mtime), with its own stream offset -1 and no stream
// name. Within a pack every file is stored. Stored files get stream offsets
// that are the sum of the sizes before them; directories get -1. Instance ids
// count from 0 over the whole catalogue.
//
// Records carry no build-machine path: a PackFile's packedFile is its target
// path with the "$INSTALL_PATH/" prefix left out.
bool BuildPackCatalogueRecords(const std::vector<CataloguePack>& packs,
                               std::vector<PackInfoRecord>* records,
                               std::vector<PackStreamContents>* streams, std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_PACK_CATALOGUE_BUILDER_H_
