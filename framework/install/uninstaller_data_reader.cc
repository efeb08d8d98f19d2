/*
 * Collects the entries of an open uninstaller archive into one UninstallerData. The four required
 * entries are fetched before any of them is decoded, and the optional registry changes follow. The
 * result is built in a local value and moved to the caller only at the end, so a failure leaves
 * *out as it was.
 */
#include "framework/install/uninstaller_data_reader.h"

#include "archive/collections.h"
#include "archive/java_record_support.h"
#include "framework/install/uninstaller_archive.h"

namespace tarvenix {
namespace {

// Generous for a list of paths; the point is only to refuse absurd sizes.
constexpr size_t kMaxEntrySize = 256u << 20;

bool ReadEntry(const ZipReader& archive, const char* name, std::string* out, std::string* err) {
  const ZipEntry* entry = archive.Find(name);
  if (!entry) {
    *err = archive.path() + ": no entry " + name + " (not an uninstaller archive?)";
    return false;
  }
  if (!archive.ReadToString(*entry, kMaxEntrySize, out, err)) {
    *err = archive.path() + ": " + *err;
    return false;
  }
  return true;
}

bool DecodeExecutables(std::string_view data, std::vector<ExecutableFileRecord>* out,
                       std::string* err) {
  JavaRef content;
  if (!DecodeRecordStream(data, kExecutablesEntry, &content, err)) return false;
  std::vector<JavaRef> elements;
  if (!DecodeArrayList(content, &elements, err)) return FailWithContext(kExecutablesEntry, err);
  // One context serves the whole list, so the charges of its elements add up instead of starting
  // afresh for each record.
  RecordDecodeContext context(data.size());
  out->clear();
  for (const JavaRef& element : elements) {
    ExecutableFileRecord record;
    // The charge comes before the decoding, so an element over the limit is refused before work is
    // spent on it.
    if (!context.Charge(kRecordElementCost, err) ||
        !ExecutableFileFromJava(element, &context, &record, err)) {
      return FailWithContext(kExecutablesEntry, err);
    }
    out->push_back(std::move(record));
  }
  return true;
}

}  // namespace

bool ReadUninstallerData(const ZipReader& archive, UninstallerData* out, std::string* err) {
  std::string log, location, executables, listeners;
  if (!ReadEntry(archive, kInstallLogEntry, &log, err) ||
      !ReadEntry(archive, kJarLocationEntry, &location, err) ||
      !ReadEntry(archive, kExecutablesEntry, &executables, err) ||
      !ReadEntry(archive, kUninstallerListenersEntry, &listeners, err)) {
    return false;
  }
  UninstallerData data;
  // These decoders do not know the archive, so its path is put before their errors here. ReadEntry
  // has already done so for its own.
  if (!DecodeInstallLog(log, &data.log, err) ||
      !DecodeExecutables(executables, &data.executables, err) ||
      !DecodeCustomData(listeners, &data.listeners, err)) {
    *err = archive.path() + ": " + *err;
    return false;
  }
  // Absence leaves the list empty, but an entry that is present and cannot be read or decoded
  // fails the whole read.
  if (const ZipEntry* changes = archive.Find(kRegistryChangesEntry)) {
    std::string text;
    if (!archive.ReadToString(*changes, kMaxEntrySize, &text, err) ||
        !DecodeRegistryChanges(text, kRegistryChangesEntry, &data.registry_changes, err)) {
      *err = archive.path() + ": " + *err;
      return false;
    }
  }
  // Takes off one line feed at most: "/a/i.jar\n" becomes "/a/i.jar". An empty entry fails the
  // test, so pop_back never meets an empty string.
  if (location.ends_with('\n')) location.pop_back();
  data.installer_path = std::move(location);
  *out = std::move(data);
  return true;
}

bool ReadUninstallerDataFile(const std::string& path, UninstallerData* out, std::string* err) {
  std::optional<ZipReader> archive = ZipReader::Open(path, err);
  return archive && ReadUninstallerData(*archive, out, err);
}

}  // namespace tarvenix
