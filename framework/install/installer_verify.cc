/*
 * Checks an installer file without installing it and gathers what is wrong in a VerifyReport.
 * VerifyInstallerFile works from the outside in: first the bytes of the zip entries, then the
 * descriptor records and message tables, and last each pack's catalogue against its stream. Most
 * failures are added to the report and the checks go on, so one run can show several. It ends
 * early when the file cannot be opened or the pack catalogue cannot be decoded, as the later steps
 * depend on these. The records are decoded by the same functions that start-up uses, with the
 * results thrown away.
 */
#include "framework/install/installer_verify.h"

#include <memory>
#include <string_view>

#include "archive/conditions_record.h"
#include "archive/console_prefs_record.h"
#include "archive/custom_data_record.h"
#include "archive/dynamic_variable_record.h"
#include "archive/gui_prefs_record.h"
#include "archive/info_record.h"
#include "archive/langpacks_record.h"
#include "archive/pack_info_record.h"
#include "archive/pack_stream_reader.h"
#include "archive/panel_record.h"
#include "archive/vars_record.h"
#include "archive/zip_reader.h"
#include "framework/base/logger.h"
#include "framework/install/installer_startup.h"

namespace tarvenix {
namespace {

// Reads the entry to its end: the stream checks CRC-32 and sizes once the
// last byte is out, and a read past the end confirms it for an empty entry.
bool CheckEntry(const ZipReader& zip, const ZipEntry& entry, std::string* err) {
  std::unique_ptr<EntryStream> stream = zip.OpenEntry(entry, err);
  if (!stream) return false;
  uint64_t skipped = 0;
  // The count of bytes skipped is kept because a stream may end early without an error; it is
  // compared with the directory's size below.
  if (!stream->Skip(entry.uncompressed_size, &skipped, err)) return false;
  char byte;
  size_t got = 0;
  // One byte is asked for beyond the stated size, and getting none is the good result. If the
  // directory says 10, then 10 must be skipped, this read must give 0 and the stream must be at
  // its end.
  if (!stream->Read(&byte, 1, &got, err)) return false;
  if (skipped != entry.uncompressed_size || got != 0 || !stream->at_end()) {
    *err = entry.name + ": holds " + std::to_string(skipped) + " bytes, its directory says " +
           std::to_string(entry.uncompressed_size);
    return false;
  }
  return true;
}

// Decodes into a temporary that is dropped, since only success or the reason matters. T is deduced
// from the decoder, so the table below does not have to name the record types.
template <typename T>
bool DecodeAs(bool (*decode)(std::string_view, T*, std::string*), std::string_view bytes,
              std::string* err) {
  T record{};
  return decode(bytes, &record, err);
}

// One row of the record table. The decode pointer has no record type in its signature, which lets
// records of different types share one array; lambdas without captures convert to it.
struct RecordCheck {
  std::string_view name;
  // Decides only what absence means. A record that is present must decode, whether required or
  // not.
  bool required;
  bool (*decode)(std::string_view bytes, std::string* err);
};

// The pack catalogue is not listed because its decoded content is needed for the pack checks, so
// VerifyInstallerFile reads it itself.
const RecordCheck kRecords[] = {
    {kInfoResourceName, true,
     [](std::string_view b, std::string* e) { return DecodeAs(&DecodeInfo, b, e); }},
    {kVarsResourceName, true,
     [](std::string_view b, std::string* e) { return DecodeAs(&DecodeVars, b, e); }},
    {kPanelsOrderResourceName, true,
     [](std::string_view b, std::string* e) { return DecodeAs(&DecodePanels, b, e); }},
    {kConsolePrefsResourceName, false,
     [](std::string_view b, std::string* e) { return DecodeAs(&DecodeConsolePrefs, b, e); }},
    {kGuiPrefsResourceName, false,
     [](std::string_view b, std::string* e) { return DecodeAs(&DecodeGuiPrefs, b, e); }},
    {kCustomDataResourceName, false,
     [](std::string_view b, std::string* e) { return DecodeAs(&DecodeCustomData, b, e); }},
    {kLangpacksResourceName, false,
     [](std::string_view b, std::string* e) { return DecodeAs(&DecodeLangpacks, b, e); }},
    {kRulesResourceName, false,
     [](std::string_view b, std::string* e) { return DecodeAs(&DecodeRules, b, e); }},
    {kDynamicVariablesResourceName, false,
     [](std::string_view b, std::string* e) { return DecodeAs(&DecodeDynamicVariables, b, e); }},
    {kDynamicConditionsResourceName, false,
     [](std::string_view b, std::string* e) { return DecodeAs(&DecodeDynamicConditions, b, e); }},
    {kInstallerRequirementsResourceName, false,
     [](std::string_view b, std::string* e) {
       return DecodeAs(&DecodeInstallerRequirements, b, e);
     }},
};

// The pack's stream must hold exactly the bytes its stored files take, and
// every linked file must lie inside the stream it reads from.
void CheckPack(const Resources& resources, const PackInfoRecord& info, VerifyReport* report) {
  const std::string pack = "pack " + info.pack.name.value_or("") + ": ";
  const std::string stream_name = PackStreamResourceName(info.pack.name.value_or(""));
  std::string err;
  const ZipEntry* stream = resources.Find(stream_name, &err);
  if (stream == nullptr) {
    report->failures.push_back(pack + "its stream is missing (" + err + ")");
    // Without the stream there is no size to compare with, so the pack's files are not looked at.
    return;
  }
  // The sum of the stored sizes of the pack's own files; directories and linked files add nothing
  // to it.
  uint64_t described = 0;
  for (const PackFileRecord& record : info.files) {
    if (record.is_directory) continue;
    const std::string file = pack + record.target_path.value_or("(no target)") + ": ";
    // A linked file has its bytes in the stream of another record, so it is checked against that
    // stream and left out of this pack's sum.
    if (const PackFileRecord* link = record.linked_pack_file.record.get()) {
      const std::string linked_name = link->stream_resource_name.value_or("");
      const ZipEntry* linked = linked_name.empty() ? nullptr : resources.Find(linked_name, &err);
      if (linked == nullptr) {
        report->failures.push_back(file + "its stored copy's stream '" + linked_name +
                                   "' is missing");
      } else if (link->stream_offset < 0 || link->length < 0 ||
                 static_cast<uint64_t>(link->stream_offset) + static_cast<uint64_t>(link->length) >
                     linked->uncompressed_size) {
        report->failures.push_back(file + "its stored copy lies outside " + linked_name);
      }
      continue;
    }
    // The stored size may exceed the length but not fall below it: length 100 with size 120 is
    // accepted, size 60 is not. A rejected file is not added to the sum, so the comparison at the
    // end may report the pack as well.
    if (record.length < 0 || record.size < record.length) {
      report->failures.push_back(file + "impossible size " + std::to_string(record.size) +
                                 " for length " + std::to_string(record.length));
      continue;
    }
    described += static_cast<uint64_t>(record.size);
  }
  // Unequal in either direction is a failure: files of 30 and 50 bytes need a stream of exactly
  // 80.
  if (described != stream->uncompressed_size) {
    report->failures.push_back(pack + "the catalogue describes " + std::to_string(described) +
                               " bytes, its stream " + stream_name + " holds " +
                               std::to_string(stream->uncompressed_size));
  }
}

}  // namespace

std::string VerifyReport::Summary() const {
  std::string counts = std::to_string(entries) + " entries, " + std::to_string(records) +
                       " descriptor records, " + std::to_string(packs) + " packs checked: ";
  if (sound()) return counts + "the installer file is sound";
  return counts + std::to_string(failures.size()) +
         (failures.size() == 1 ? " failure" : " failures") + "; the installer file is damaged";
}

VerifyReport VerifyInstallerFile(const std::string& path) {
  VerifyReport report;
  std::string err;
  std::optional<ZipReader> zip = ZipReader::Open(path, &err);
  if (!zip) {
    report.failures.push_back(err);
    return report;
  }
  for (const ZipEntry& entry : zip->entries()) {
    // A directory entry normally has nothing to read; one that claims a size is still checked like
    // a file.
    if (entry.is_directory() && entry.uncompressed_size == 0) continue;
    ++report.entries;
    // The loop goes on after a bad entry, so the report names each one that fails.
    if (!CheckEntry(*zip, entry, &err)) report.failures.push_back(err);
  }

  // Opened again through InstallerArchive, as the record checks need names resolved the way a run
  // resolves them, with the installer's language.
  std::unique_ptr<InstallerArchive> archive = InstallerArchive::Open(path, &err);
  if (!archive) {
    report.failures.push_back(err);
    return report;
  }
  const Resources& resources = archive->resources();
  for (const RecordCheck& check : kRecords) {
    const std::string name(check.name);
    std::string bytes, why;
    if (resources.Find(name, &why) == nullptr) {
      if (check.required) report.failures.push_back("record " + name + " is missing");
      continue;
    }
    // Counted once found, even if decoding then fails; a missing record is not counted.
    ++report.records;
    if (!resources.GetBytes(name, &bytes, &why) || !check.decode(bytes, &why)) {
      report.failures.push_back("record " + name + " cannot be decoded: " + why);
    }
  }
  std::vector<std::string> languages;
  // An unreadable language list has already been reported by the table above, so the error is not
  // added twice and the default language's messages are still checked.
  if (!LoadLanguages(resources, &languages, &err)) languages = {kInstallerLanguage};
  // It has no sink, so the note about a missing override table goes nowhere.
  Logger quiet;
  for (const std::string& language : languages) {
    MessageTable messages;
    ++report.records;
    if (!LoadMessages(resources, language, quiet, &messages, &err)) {
      report.failures.push_back(err);
    }
  }

  const std::string catalogue_name(kPackCatalogueResourceName);
  std::string bytes;
  std::vector<PackInfoRecord> catalogue;
  // Counted before it is looked up, so a missing catalogue counts too and is reported through the
  // same message as a broken one.
  ++report.records;
  if (!resources.GetBytes(catalogue_name, &bytes, &err) ||
      !DecodePackCatalogue(bytes, &catalogue, &err)) {
    report.failures.push_back("record " + catalogue_name + " cannot be decoded: " + err);
    // With no catalogue there are no packs to go through, and the summary then says 0 packs.
    return report;
  }
  for (const PackInfoRecord& info : catalogue) {
    ++report.packs;
    CheckPack(resources, info, &report);
  }
  return report;
}

}  // namespace tarvenix
