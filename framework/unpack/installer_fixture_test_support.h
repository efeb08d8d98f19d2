#ifndef FRAMEWORK_UNPACK_INSTALLER_FIXTURE_TEST_SUPPORT_H_
#define FRAMEWORK_UNPACK_INSTALLER_FIXTURE_TEST_SUPPORT_H_

// Installer archives made on the spot for tests and benchmarks: the pack
// catalogue and pack streams made by the installer compiler's own catalogue
// code (archive/pack_catalogue_builder.h), "customData", a message file and
// any further entries, and an installer session over such an archive that the
// unpacker can run in. Damage that a test asks for (a stream that disagrees
// with its catalogue) is applied to what that code made.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/custom_data_record.h"
#include "archive/executable_file_record.h"
#include "archive/pack_file_record.h"
#include "archive/resources.h"
#include "archive/zip_reader.h"
#include "framework/unpack/install_data.h"

namespace tarvenix::test {

// 2024-03-15 12:00:00 UTC in milliseconds.
inline constexpr int64_t kFixtureMtime = 1710504000000;

struct FixtureFile {
  // Below the installation directory, "/"-separated; the record's targetPath
  // is "$INSTALL_PATH/" + target unless raw_target is set.
  std::string target;
  std::optional<std::string> raw_target;
  bool directory = false;
  std::string data;                   // a stored file's bytes ...
  std::optional<std::string> source;  // ... or those of this file on disk
  // A linked file: the pack and target of the stored copy it reads from
  // (a file of an earlier pack of the same installer).
  std::optional<std::pair<std::string, std::string>> link;
  OverrideType override_type = OverrideType::kTrue;
  int64_t mtime = kFixtureMtime;
  std::optional<std::string> condition;
  std::vector<OsModelRecord> os_constraints;
};

struct FixturePack {
  std::string name;
  std::string description;
  bool hidden = false;
  bool uninstall = true;
  bool preselected = true;
  std::optional<std::string> condition;
  std::optional<std::string> lang_pack_id;
  std::vector<FixtureFile> files;
  std::vector<ExecutableFileRecord> executables;
  // Replaces the pack stream's bytes, to make a stream that disagrees with
  // its catalogue.
  std::optional<std::string> stream_override;
};

struct FixtureInstaller {
  std::vector<FixturePack> packs;
  std::vector<CustomDataRecord> custom_data;
  std::string langpack;  // "resources/langpacks/eng.xml"; empty: a small default
  // Further entries, in this order, before the resources. Names ending in
  // "/" are directories.
  std::vector<std::pair<std::string, std::string>> entries;
  // Further entries whose bytes come from files on disk.
  std::vector<std::pair<std::string, std::string>> entries_from_files;
  int deflate_level = 6;
};

// A pack with the directories and files below `directory`, in sorted order,
// parents before children, targets `target_prefix` + their relative path.
// Files are read when the archive is written, not now.
bool FixturePackFromDirectory(const std::string& name, const std::string& directory,
                              const std::string& target_prefix, FixturePack* out, std::string* err);

// Writes the archive to `path`.
bool WriteFixtureInstaller(const FixtureInstaller& installer, const std::string& path,
                           std::string* err);

// Flips one bit of the byte at `offset` within the compressed data of entry
// `entry_name` of the archive at `path`.
bool FlipCompressedByte(const std::string& path, const std::string& entry_name, uint64_t offset,
                        std::string* err);

// An installer run over a fixture archive, set up as start-up leaves it for
// the unpacker: the catalogue's preselected packs selected, the message file
// loaded, INSTALL_PATH set, "os.name" Linux, the installation information
// asked for.
class FixtureSession {
 public:
  static std::unique_ptr<FixtureSession> Open(const std::string& archive_path,
                                              const std::string& install_path, std::string* err);

  InstallData& data() { return data_; }
  const ZipReader& zip() const { return *zip_; }

 private:
  FixtureSession() = default;

  std::optional<ZipReader> zip_;
  std::unique_ptr<Resources> resources_;
  InstallData data_;
};

}  // namespace tarvenix::test

#endif  // FRAMEWORK_UNPACK_INSTALLER_FIXTURE_TEST_SUPPORT_H_
