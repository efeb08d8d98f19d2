#ifndef ARCHIVE_PACK_INFO_RECORD_H_
#define ARCHIVE_PACK_INFO_RECORD_H_

// The pack catalogue, resource "packs.info": a java.util.ArrayList of
//
//   com.izforge.izpack.api.data.PackInfo  serial -3604642858885697783
//   flags 0x02; fields in stream order:
//     L executables (java.util.List of ExecutableFile),
//     L files (java.util.LinkedHashMap from PackFile to java.io.File),
//     L pack (Pack), L parsables, L updateChecks (java.util.List)
//
// Each value of `files` is the same File object as its key's packedFile
// field, so the stream holds it as a back-reference.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/collections.h"
#include "archive/executable_file_record.h"
#include "archive/java_object.h"
#include "archive/java_record_support.h"
#include "archive/pack_file_record.h"
#include "archive/pack_record.h"

namespace tarvenix {

inline constexpr std::string_view kPackCatalogueResourceName = "packs.info";
inline constexpr std::string_view kPackInfoClassName = "com.izforge.izpack.api.data.PackInfo";
inline constexpr int64_t kPackInfoSerialVersion = -3604642858885697783;

struct PackInfoRecord {
  std::vector<ExecutableFileRecord> executables;  // written as an ArrayList
  // The pack's directories and files in installation order.
  std::vector<PackFileRecord> files;
  PackRecord pack;
  JavaOpaque parsables{MakeArrayList({})};
  JavaOpaque update_checks{MakeArrayList({})};

  bool operator==(const PackInfoRecord&) const = default;
};

const JavaClassDescPtr& PackInfoClassDesc();

bool EncodePackCatalogue(const std::vector<PackInfoRecord>& packs, std::string* out,
                         std::string* err);
// Fails when a value of a file map is not its key's packedFile (the same File
// object, or a File with the same path).
bool DecodePackCatalogue(std::string_view data, std::vector<PackInfoRecord>* out, std::string* err);

JavaRef PackInfoToJava(const PackInfoRecord& info);
bool PackInfoFromJava(const JavaRef& ref, RecordDecodeContext* context, PackInfoRecord* out,
                      std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_PACK_INFO_RECORD_H_
