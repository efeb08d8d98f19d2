// Feeds arbitrary bytes to what the uninstaller reads from its own archive:
// the installation log, the installer's location, the executables and the
// uninstaller listeners (through the reader the uninstaller uses, from a real
// archive) and its message table. An installation log that reads must write
// back to a text that reads the same, since the uninstaller deletes what it
// names; sizes
// stay within the input; a missing or bad entry is an error that names the
// archive.
//
// Input: the entries install.log, jarlocation.log, executables,
// uninstallerListeners and langpack.xml in that order, separated by
// "@@entry@@"; entries past the given ones are left out of the archive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/message_table.h"
#include "archive/zip_reader.h"
#include "common/scoped_fd.h"
#include "examples/tarvenix/stored_zip.h"
#include "framework/files/install_log.h"
#include "framework/install/uninstaller_archive.h"
#include "framework/install/uninstaller_data_reader.h"
#include "memory_file.h"

namespace {

constexpr std::string_view kSeparator = "@@entry@@";
constexpr const char* kEntries[] = {tarvenix::kInstallLogEntry, tarvenix::kJarLocationEntry,
                                    tarvenix::kExecutablesEntry,
                                    tarvenix::kUninstallerListenersEntry, "langpack.xml"};
constexpr size_t kEntryCount = sizeof kEntries / sizeof kEntries[0];

std::vector<std::string_view> SplitEntries(std::string_view input) {
  std::vector<std::string_view> parts;
  for (size_t start = 0; parts.size() < kEntryCount;) {
    const size_t end = input.find(kSeparator, start);
    parts.push_back(input.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + kSeparator.size();
  }
  return parts;
}

void CheckInstallLog(std::string_view text) {
  tarvenix::InstallLog log;
  std::string err;
  if (!tarvenix::DecodeInstallLog(text, &log, &err)) {
    if (!err.starts_with("install.log: ")) std::abort();
    return;
  }
  if (log.files.size() >= text.size()) std::abort();
  // A raw carriage return reads as itself but is written escaped, so the
  // bytes may differ; what they say may not.
  tarvenix::InstallLog again;
  if (!tarvenix::DecodeInstallLog(tarvenix::EncodeInstallLog(log), &again, &err) || again != log) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> parts =
      SplitEntries(std::string_view(reinterpret_cast<const char*>(data), size));
  CheckInstallLog(parts[0]);

  // Stored entries: deflating each input would cost more than the reading
  // that is fuzzed here (the inflater has a target of its own).
  std::vector<std::pair<std::string, std::string>> entries;
  for (size_t i = 0; i < parts.size(); ++i) entries.emplace_back(kEntries[i], parts[i]);
  const std::string zip = tarvenix::MakeStoredZip(entries);
  tarvenix::ScopedFd fd = tarvenix::fuzz::MemoryFile("uninstaller_data_fuzzer", zip);
  if (!fd.valid()) return 0;
  std::string err;
  std::optional<tarvenix::ZipReader> archive =
      tarvenix::ZipReader::OpenFd(std::move(fd), "uninstaller.jar", &err);
  if (!archive) std::abort();  // our own writer's archive

  tarvenix::UninstallerData read;
  if (!tarvenix::ReadUninstallerData(*archive, &read, &err)) {
    if (!err.starts_with("uninstaller.jar: ")) std::abort();
  } else {
    if (parts.size() < 4) std::abort();  // an entry was missing
    tarvenix::InstallLog direct;
    if (!tarvenix::DecodeInstallLog(parts[0], &direct, &err) || direct != read.log) std::abort();
    if (read.installer_path.size() > parts[1].size()) std::abort();
    if (read.executables.size() > parts[2].size() || read.listeners.size() > parts[3].size()) {
      std::abort();
    }
  }

  if (parts.size() == kEntryCount) {
    tarvenix::MessageTable messages;
    if (!tarvenix::ParseMessageTable(parts[4], "langpack.xml", &messages, &err) && err.empty()) {
      std::abort();
    }
  }
  return 0;
}
