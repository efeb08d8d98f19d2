#ifndef EXAMPLES_TARVENIX_STORED_ZIP_H_
#define EXAMPLES_TARVENIX_STORED_ZIP_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "examples/tarvenix/byte_sink.h"
#include "examples/tarvenix/random_source.h"

namespace tarvenix {

// Plain ZIP archives (JARs) made of stored entries, and archives grown to an exact size.
//
// Every record written here is the classic one, little-endian, with no extra fields:
//   local header   30 bytes + name: 50 4B 03 04, version needed 10, flags 0, method 0
//                  (stored), DOS time and date, CRC-32, sizes, name length, extra length 0
//   data           the entry's bytes, unchanged
//   central entry  46 bytes + name: 50 4B 01 02, made by Unix 2.0, the same fields, mode
//                  0644 in the external attributes, the local header's offset
//   end record     22 bytes + comment: 50 4B 05 06, entry counts, directory size and offset
// Entries carry the fixed time 2024-03-15 12:00:00 so that archives are reproducible.

// An archive of the given (name, data) entries in that order.
std::string MakeStoredZip(const std::vector<std::pair<std::string, std::string>>& entries);

// The bytes that one more stored entry named `name` adds to an archive besides its data.
uint64_t StoredEntryOverhead(std::string_view name);

// Writes to *sink the archive `zip` with one more stored entry `name` appended, whose
// pseudo-random data (from *rng) makes the result exactly `target_size` bytes. The
// existing entries and the archive comment are kept byte for byte.
// Fails, naming `label`, when `zip` is not a single-disk archive without ZIP64 records
// and without bytes before its first entry, or when `target_size` is smaller than
// zip.size() + StoredEntryOverhead(name).
bool WritePaddedZip(std::string_view zip, std::string_view label, std::string_view name,
                    uint64_t target_size, RandomSource* rng, ByteSink* sink, std::string* err);

}  // namespace tarvenix

#endif  // EXAMPLES_TARVENIX_STORED_ZIP_H_
