/*
 * Builds the uninstaller's archive out of the running installer archive and what the installation
 * recorded. MakeUninstallerArchiveInput gathers the input, UninstallerArchivePath names the
 * target, and WriteUninstallerArchive opens a temporary file, lets WriteEntries fill it and
 * commits it last, so an error on the way leaves the target as it was. Copied and generated
 * entries all pass through one EntryCopier, whose set of names lets the first entry of a name win.
 * The order of steps in WriteEntries is therefore both the order in the archive and the order of
 * precedence.
 */
#include "framework/install/uninstaller_archive.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <unordered_set>

#include "archive/collections.h"
#include "archive/java_record_support.h"
#include "archive/zip_raw_entry.h"
#include "archive/zip_writer.h"
#include "common/atomic_file.h"
#include "framework/base/target_path.h"
#include "framework/base/unpacker_os_match.h"

namespace tarvenix {
namespace {

constexpr std::string_view kUninstallerManifestPrefix = "uninstaller-META-INF/";

// Adds entries, each name once.
class EntryCopier {
 public:
  // Keeps references and a pointer only: input, raw reader and writer must outlive the copier.
  EntryCopier(const UninstallerArchiveInput& input, const ZipRawEntryReader& raw, ZipWriter* writer)
      : input_(input), raw_(raw), writer_(writer) {}

  // Goes through the whole installer archive for each prefix, which gives prefix order first and
  // archive order within it. A prefix without entries is no error.
  bool CopyPrefix(std::string_view prefix, std::string* err) {
    for (const ZipEntry& entry : input_.installer->entries()) {
      if (!entry.name.starts_with(prefix)) continue;
      std::string name = entry.name;
      if (prefix == kUninstallerManifestPrefix) {
        // The directory entry "uninstaller-META-INF/" itself leaves nothing after the prefix and
        // so becomes "META-INF/".
        name = "META-INF/" + name.substr(kUninstallerManifestPrefix.size());
      }
      if (!Copy(entry, name, err)) return false;
    }
    return true;
  }

  bool Copy(const ZipEntry& entry, const std::string& name, std::string* err) {
    // A taken name counts as success. This is common: the Windows prefix
    // "com/izforge/izpack/core/os/" lies under "com/izforge/izpack/core/", whose entries have been
    // copied before. The name is noted before the copy, which does no harm because a failed copy
    // ends the whole run.
    if (!names_.insert(name).second) return true;
    return CopyZipEntry(*input_.installer, raw_, entry, name, writer_, err);
  }

  bool Add(const std::string& name, std::string_view data, std::string* err) {
    // Shares the set with Copy, so a generated entry gives way to a copied one of the same name.
    if (!names_.insert(name).second) return true;
    return writer_->AddBytes(name, std::time(nullptr), data, err);
  }

 private:
  const UninstallerArchiveInput& input_;
  const ZipRawEntryReader& raw_;
  ZipWriter* writer_;
  std::unordered_set<std::string> names_;
};

bool EncodeExecutables(const std::vector<ExecutableFileRecord>& executables, std::string* out,
                       std::string* err) {
  std::vector<JavaRef> elements;
  for (const ExecutableFileRecord& executable : executables) {
    elements.push_back(ExecutableFileToJava(executable));
  }
  return EncodeRecordStream(MakeArrayList(std::move(elements)), kExecutablesEntry, out, err);
}

bool WriteEntries(const UninstallerArchiveInput& input, ZipWriter* writer, std::string* err) {
  std::optional<ZipRawEntryReader> raw = ZipRawEntryReader::Open(*input.installer, err);
  if (!raw) return false;
  EntryCopier copier(input, *raw, writer);

  // Chosen by type alone, without testing constraints: a Windows-only listener is recorded on
  // Linux too, with its constraints beside it.
  std::vector<CustomDataRecord> listeners;
  for (const CustomDataRecord& record : input.custom_data) {
    if (record.type == kCustomDataUninstallerListener) listeners.push_back(record);
  }
  std::vector<std::string_view> prefixes(std::begin(kUninstallerPrefixes),
                                         std::end(kUninstallerPrefixes));
  // Appended after the fixed prefixes, so listener classes follow them in the archive.
  if (!listeners.empty()) prefixes.push_back(kUninstallerListenerPrefix);
  if (input.properties.IsWindows()) {
    prefixes.insert(prefixes.end(), std::begin(kWindowsUninstallerPrefixes),
                    std::end(kWindowsUninstallerPrefixes));
  }
  for (std::string_view prefix : prefixes) {
    if (!copier.CopyPrefix(prefix, err)) return false;
  }

  // Required, unlike the class files below: without the message file of the chosen language the
  // whole archive fails.
  const ZipEntry* langpack = input.resources->Find("langpacks/" + input.language + ".xml", err);
  if (!langpack || !copier.Copy(*langpack, "langpack.xml", err)) return false;

  for (const CustomDataRecord& record : input.custom_data) {
    if (record.type != kCustomDataUninstallerJar || !record.contents) continue;
    // An unset constraint list means that the record applies to every system.
    if (record.os_constraints && !OsConstraintsMatch(*record.os_constraints, input.properties)) {
      continue;
    }
    for (const std::string& name : *record.contents) {
      const ZipEntry* entry = input.installer->Find(name);
      if (!entry) {
        // The uninstaller can do without one missing class file better than
        // the installation can do without an uninstaller.
        const std::string line = "Uninstaller content missing from the installer archive: " + name;
        if (input.log_sink) {
          input.log_sink(line);
        } else {
          std::fprintf(stderr, "%s\n", line.c_str());
        }
        continue;
      }
      // On Windows a class named here may have come in through a prefix already; Copy then skips
      // it.
      if (!copier.Copy(*entry, name, err)) return false;
    }
  }

  std::string executables, listener_records;
  if (!EncodeExecutables(input.executables, &executables, err) ||
      !EncodeCustomData(listeners, &listener_records, err)) {
    return false;
  }
  // The chain stops at the first failure. Finish comes last, so the archive is closed only when
  // every entry is in it.
  return copier.Add(kInstallLogEntry, EncodeInstallLog(input.log), err) &&
         copier.Add(kJarLocationEntry, input.installer_path + "\n", err) &&
         copier.Add(kExecutablesEntry, executables, err) &&
         copier.Add(kUninstallerListenersEntry, listener_records, err) &&
         (input.registry_changes.empty() ||
          copier.Add(kRegistryChangesEntry, EncodeRegistryChanges(input.registry_changes), err)) &&
         writer->Finish(err);
}

}  // namespace

bool WriteUninstallerArchive(const UninstallerArchiveInput& input, const std::string& output_path,
                             std::string* err, FileSystem& fs) {
  const std::string parent = std::filesystem::path(output_path).parent_path();
  // An output path without a directory part has an empty parent and needs nothing made.
  if (!parent.empty() && !fs.MakeDirectories(parent, 0777, err)) return false;
  // Created like any file of the installation (0666 less the umask), whatever
  // an earlier uninstaller's bits were.
  AtomicFile out(fs);
  if (!out.Open(output_path, err, {.keep_mode = false})) return false;
  {
    // The inner block ends the writer's life before the file is committed.
    ZipWriter writer(out.fd(), output_path);
    writer.set_write_function([&fs, fd = out.fd()](const void* data, size_t size) {
      return fs.WriteAll(fd, data, size);
    });
    // Returning here skips Commit, so the unfinished temporary file never takes the target's
    // place.
    if (!WriteEntries(input, &writer, err)) return false;
  }
  return out.Commit(err);
}

std::string UninstallerArchivePath(const InstallData& data) {
  // Each half has its own default, and variables are replaced in the joined text, so they work in
  // the directory as well as in the name.
  return data.variables.Replace(data.info.uninstaller_path.value_or("$INSTALL_PATH/Uninstaller") +
                                "/" + data.info.uninstaller_name.value_or("uninstaller.jar"));
}

bool MakeUninstallerArchiveInput(const InstallData& data, UninstallerArchiveInput* input,
                                 std::string* err) {
  if (!data.resources) {
    *err = "No installer archive to build the uninstaller from";
    return false;
  }
  // Filled locally and moved out at the end, so `*input` is untouched on failure. On success it is
  // replaced as a whole and its log_sink is empty, so a caller sets the sink after this call.
  UninstallerArchiveInput in;
  in.installer = &data.resources->archive();
  in.resources = data.resources;
  in.installer_path = data.archive_path.empty() ? in.installer->path() : data.archive_path;
  // Without a chosen language the default "eng" stays.
  if (!data.resources->locale().language3.empty()) in.language = data.resources->locale().language3;
  std::string bytes;
  if (!data.resources->GetBytes(std::string(kCustomDataResourceName), &bytes, err) ||
      !DecodeCustomData(bytes, &in.custom_data, err)) {
    return false;
  }
  in.log.install_path = NormalizeInstallDir(data.variables.Get("INSTALL_PATH").value_or(""));
  in.log.files = data.uninstall.Files();
  in.executables = data.uninstall.Executables();
  in.registry_changes = data.uninstall.RegistryChanges();
  in.properties = data.properties;
  *input = std::move(in);
  return true;
}

}  // namespace tarvenix
