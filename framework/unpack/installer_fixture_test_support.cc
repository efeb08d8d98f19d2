/*
 * Builds installer archives from plain descriptions and opens them again as a session for the
 * unpacker. WriteFixtureInstaller turns packs into catalogue input, lets BuildPackCatalogueRecords
 * settle which files each stream stores, and feeds those through StoredFilesSource into the zip
 * writer. FixtureSession::Open reads the catalogue and message file back into an InstallData.
 * FlipCompressedByte can damage a finished archive in between. Failure is reported as false or
 * null with the reason in err, and a partly written archive stays on disk.
 */
#include "framework/unpack/installer_fixture_test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>

#include "archive/info_record.h"
#include "archive/pack_catalogue_builder.h"
#include "archive/pack_info_record.h"
#include "archive/zip_format.h"
#include "archive/zip_writer.h"
#include "common/file_util.h"
#include "common/scoped_fd.h"
#include "framework/base/target_path.h"

namespace tarvenix::test {
namespace {

constexpr char kDefaultLangpack[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<langpack>\n"
    "  <str id=\"installer.error\" txt=\"Error\"/>\n"
    "  <str id=\"installer.warning\" txt=\"Warning!\"/>\n"
    "  <str id=\"installer.Message\" txt=\"Message\"/>\n"
    "  <str id=\"installer.errorMessage\" txt=\"An error occured\"/>\n"
    "  <str id=\"installer.cancelled\" txt=\"Installation cancelled\"/>\n"
    "  <str id=\"installer.continueQuestion\" txt=\"Continue anyway?\"/>\n"
    "  <str id=\"InstallPanel.overwrite.title\" txt=\"File already exists\"/>\n"
    "  <str id=\"InstallPanel.overwrite.question\" "
    "txt=\"The following file already exists. Should it be overwritten?\"/>\n"
    "</langpack>\n";

// Fixture times are in milliseconds while the zip writer is given seconds: 1710504000000 becomes
// 1710504000, and a fraction is dropped.
int64_t SecondsOf(int64_t millis) { return millis / 1000; }

// The bytes of a pack's stored files one after the other, read as asked.
class StoredFilesSource {
 public:
  // Keeps pointers, not copies, so the files must outlive this source.
  explicit StoredFilesSource(std::vector<const FixtureFile*> files) : files_(std::move(files)) {}

  // Returns true with *got zero once the files are used up. Empty files are therefore stepped over
  // inside the loop, and capacity must be above zero. One call never joins two files: "abc" and
  // "de" with room for ten come out as 3, 2, then 0 bytes.
  bool Read(char* buf, size_t capacity, size_t* got, std::string* err) {
    *got = 0;
    while (index_ < files_.size()) {
      const FixtureFile& file = *files_[index_];
      if (file.source) {
        if (!fd_.valid()) {
          fd_.Reset(::open(file.source->c_str(), O_RDONLY | O_CLOEXEC));
          if (!fd_.valid()) {
            *err = *file.source + ": " + ErrnoText(errno);
            return false;
          }
        }
        ssize_t n = ::read(fd_.get(), buf, capacity);
        if (n < 0) {
          // An interrupted read goes round the loop again with the same file open at the same
          // position.
          if (errno == EINTR) continue;
          *err = *file.source + ": " + ErrnoText(errno);
          return false;
        }
        if (n > 0) {
          *got = static_cast<size_t>(n);
          return true;
        }
        // Zero bytes mean the end of this file. Closing it makes the next turn open the next file,
        // and at most one descriptor is held at a time.
        fd_.Reset();
      } else if (offset_ < file.data.size()) {
        size_t n = std::min(capacity, file.data.size() - offset_);
        std::copy_n(file.data.data() + offset_, n, buf);
        offset_ += n;
        *got = n;
        return true;
      }
      ++index_;
      offset_ = 0;
    }
    return true;
  }

 private:
  std::vector<const FixtureFile*> files_;
  size_t index_ = 0;
  size_t offset_ = 0;
  ScopedFd fd_;
};

// Gives the size the catalogue will be built from. A file on disk is measured now but read later,
// so it must not change in between, or stream and catalogue disagree.
bool FileSize(const FixtureFile& file, int64_t* size, std::string* err) {
  if (!file.source) {
    *size = static_cast<int64_t>(file.data.size());
    return true;
  }
  struct stat st;
  if (::stat(file.source->c_str(), &st) != 0) {
    *err = *file.source + ": " + ErrnoText(errno);
    return false;
  }
  *size = st.st_size;
  return true;
}

bool AddSourceFile(ZipWriter* writer, const std::string& name, const std::string& source,
                   std::string* err) {
  FixtureFile file;
  file.source = source;
  StoredFilesSource reader({&file});
  // The writer has to pull its bytes during AddFile, as the lambda refers to the local reader,
  // which in turn points to the local file.
  ByteSource bytes = [&reader](char* buf, size_t capacity, size_t* got, std::string* e) {
    return reader.Read(buf, capacity, got, e);
  };
  return writer->AddFile(name, SecondsOf(kFixtureMtime), bytes, err);
}

}  // namespace

bool FixturePackFromDirectory(const std::string& name, const std::string& directory,
                              const std::string& target_prefix, FixturePack* out,
                              std::string* err) {
  namespace fs = std::filesystem;
  std::vector<fs::path> paths;
  // With an error code the iteration does not throw; a failure to open or advance ends the loop,
  // and the check after it tells that from a normal end.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(directory, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    paths.push_back(it->path());
  }
  if (ec) {
    *err = directory + ": " + ec.message();
    return false;
  }
  // Directory iteration has no set order. Paths compare by component, so "a" precedes "a/b", and
  // "a/b" precedes "a-b", which a plain string sort would reverse.
  std::sort(paths.begin(), paths.end());
  // Filled aside and moved out at the end, so a failure leaves *out untouched.
  FixturePack pack;
  pack.name = name;
  pack.description = name;
  for (const fs::path& path : paths) {
    struct stat st;
    // lstat looks at a link itself, so a symbolic link counts as neither directory nor regular
    // file below and is left out.
    if (::lstat(path.c_str(), &st) != 0) {
      *err = path.string() + ": " + ErrnoText(errno);
      return false;
    }
    FixtureFile file;
    // No separator is added: prefix "lib/" and a file at x/y give "lib/x/y", so a non-empty prefix
    // has to bring its own slash.
    file.target = target_prefix + fs::relative(path, directory).string();
    // Seconds and nanoseconds become milliseconds: 1710504000 s and 250000000 ns give
    // 1710504000250.
    file.mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    if (S_ISDIR(st.st_mode)) {
      file.directory = true;
    } else if (S_ISREG(st.st_mode)) {
      file.source = path.string();
    } else {
      continue;  // the catalogue has no records for links or devices
    }
    pack.files.push_back(std::move(file));
  }
  *out = std::move(pack);
  return true;
}

bool WriteFixtureInstaller(const FixtureInstaller& installer, const std::string& path,
                           std::string* err) {
  // Declared before the writer, so the descriptor stays open until the writer is gone.
  ScopedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.valid()) {
    *err = path + ": " + ErrnoText(errno);
    return false;
  }
  ZipWriter writer(fd.get(), path, installer.deflate_level);
  const int64_t mtime = SecondsOf(kFixtureMtime);
  for (const auto& [name, bytes] : installer.entries) {
    bool ok = name.ends_with('/') ? writer.AddDirectory(name, mtime, err)
                                  : writer.AddBytes(name, mtime, bytes, err);
    if (!ok) return false;
  }
  for (const auto& [name, source] : installer.entries_from_files) {
    if (!AddSourceFile(&writer, name, source, err)) return false;
  }

  // The catalogue is the compiler's: each stored file is a payload file of
  // its own, and a linked file names the payload file of the stored copy it
  // reads from, which an earlier pack must hold.
  std::map<std::pair<std::string, std::string>, std::pair<uint64_t, uint64_t>> earlier_copies;
  std::vector<CataloguePack> described;
  for (size_t p = 0; p < installer.packs.size(); ++p) {
    const FixturePack& fixture = installer.packs[p];
    CataloguePack pack;
    pack.pack.name = fixture.name;
    pack.pack.description = fixture.description;
    pack.pack.hidden = fixture.hidden;
    pack.pack.uninstall = fixture.uninstall;
    pack.pack.preselected = fixture.preselected;
    pack.pack.required = true;
    pack.pack.condition = fixture.condition;
    pack.pack.lang_pack_id = fixture.lang_pack_id;
    pack.executables = fixture.executables;
    for (size_t f = 0; f < fixture.files.size(); ++f) {
      const FixtureFile& file = fixture.files[f];
      CatalogueEntry entry;
      PackFileRecord& record = entry.record;
      record.is_directory = file.directory;
      record.override_type = file.override_type;
      record.target_path =
          file.raw_target ? *file.raw_target : std::string(kInstallPathPrefix) + file.target;
      record.mtime = file.mtime;
      record.condition = file.condition;
      record.os_constraints = file.os_constraints;
      // Starts as the file's own place, pack p and file f. A linked file takes over the place of
      // its stored copy: if that is file 2 of pack 0, a link at {1, 0} ends with source {0, 2}.
      entry.source = {p, f};
      if (file.link) {
        auto it = earlier_copies.find(*file.link);
        if (it == earlier_copies.end()) {
          *err = file.target + ": no stored copy " + file.link->first + "/" + file.link->second;
          return false;
        }
        entry.source = it->second;
      } else if (!file.directory) {
        int64_t size = 0;
        if (!FileSize(file, &size, err)) return false;
        entry.size = static_cast<uint64_t>(size);
      }
      pack.entries.push_back(std::move(entry));
    }
    // Runs after the loop above, so a link cannot find a copy in its own pack. Links are not
    // entered themselves, which rules out a link to a link. If two stored files share pack name
    // and target, the later one wins.
    for (size_t f = 0; f < fixture.files.size(); ++f) {
      const FixtureFile& file = fixture.files[f];
      if (!file.directory && !file.link) earlier_copies[{fixture.name, file.target}] = {p, f};
    }
    described.push_back(std::move(pack));
  }
  std::vector<PackInfoRecord> catalogue;
  std::vector<PackStreamContents> streams;
  // Needs the complete list, because links reach across packs. Afterwards streams[p] belongs to
  // installer.packs[p].
  if (!BuildPackCatalogueRecords(described, &catalogue, &streams, err)) return false;

  for (size_t p = 0; p < installer.packs.size(); ++p) {
    const FixturePack& fixture = installer.packs[p];
    bool ok;
    if (fixture.stream_override) {
      // Damage: a stream that disagrees with its catalogue.
      ok = writer.AddBytes(streams[p].entry_name, mtime, *fixture.stream_override, err);
    } else {
      std::vector<const FixtureFile*> stored_files;
      // The builder's list decides which files are written and in what order; its indexes count
      // within this pack's files.
      for (size_t index : streams[p].stored) stored_files.push_back(&fixture.files[index]);
      StoredFilesSource source(std::move(stored_files));
      ok = writer.AddFile(
          streams[p].entry_name, mtime,
          [&source](char* buf, size_t capacity, size_t* got, std::string* e) {
            return source.Read(buf, capacity, got, e);
          },
          err);
    }
    if (!ok) return false;
  }

  std::string catalogue_bytes, custom_data;
  if (!EncodePackCatalogue(catalogue, &catalogue_bytes, err) ||
      !EncodeCustomData(installer.custom_data, &custom_data, err)) {
    return false;
  }
  // One branch is a char array, so the conditional yields a temporary string; binding it to a
  // const reference keeps it alive to the end of the function.
  const std::string& langpack = installer.langpack.empty() ? kDefaultLangpack : installer.langpack;
  return writer.AddBytes("resources/customData", mtime, custom_data, err) &&
         writer.AddBytes("resources/langpacks/eng.xml", mtime, langpack, err) &&
         writer.AddBytes("resources/packs.info", mtime, catalogue_bytes, err) && writer.Finish(err);
}

bool FlipCompressedByte(const std::string& path, const std::string& entry_name, uint64_t offset,
                        std::string* err) {
  std::optional<ZipReader> zip = ZipReader::Open(path, err);
  if (!zip) return false;
  const ZipEntry* entry = zip->Find(entry_name);
  // The offset counts from zero, so offset 9 needs at least 10 compressed bytes, the number the
  // message gives.
  if (!entry || offset >= entry->compressed_size) {
    *err = path + ": no entry " + entry_name + " with " + std::to_string(offset + 1) +
           " compressed bytes";
    return false;
  }
  ScopedFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  unsigned char header[zip::kLocalHeaderSize];
  // The entry's offset is relative to the start of the archive, which need not be byte 0 of the
  // file.
  const uint64_t header_pos = zip->archive_start() + entry->local_header_offset;
  if (!fd.valid() || ::pread(fd.get(), header, sizeof header, static_cast<off_t>(header_pos)) !=
                         static_cast<ssize_t>(sizeof header)) {
    *err = path + ": " + ErrnoText(errno);
    return false;
  }
  // The data follows the fixed header, the name and the extra field. Both lengths are read from
  // the local header, since the central directory's extra field may differ in length. With the
  // header at 1000, a 30-byte fixed part, a 20-byte name, no extra field and offset 5, this is
  // 1055.
  const uint64_t at =
      header_pos + sizeof header + zip::LoadU16(header + 26) + zip::LoadU16(header + 28) + offset;
  unsigned char byte = 0;
  if (::pread(fd.get(), &byte, 1, static_cast<off_t>(at)) != 1) {
    *err = path + ": " + ErrnoText(errno);
    return false;
  }
  // Exclusive or always changes the byte, and a second call with the same offset restores it. The
  // sizes and checksum stored in the archive stay as they were.
  byte ^= 0x10;
  if (::pwrite(fd.get(), &byte, 1, static_cast<off_t>(at)) != 1) {
    *err = path + ": " + ErrnoText(errno);
    return false;
  }
  return true;
}

// Fills the session in place on the heap: InstallData contains atomics, so it cannot be moved, and
// it points to resources the session owns. What data() returns is valid only as long as the
// session lives.
std::unique_ptr<FixtureSession> FixtureSession::Open(const std::string& archive_path,
                                                     const std::string& install_path,
                                                     std::string* err) {
  std::unique_ptr<FixtureSession> session(new FixtureSession());
  session->zip_ = ZipReader::Open(archive_path, err);
  if (!session->zip_) return nullptr;
  // Made from the reader kept in the session, not from a local one; zip_ is declared before
  // resources_ and so is destroyed after it.
  session->resources_ = std::make_unique<Resources>(*session->zip_, ResourceLocale{"eng", ""});
  InstallData& data = session->data_;
  data.mode = InstallerMode::kAutomated;
  data.resources = session->resources_.get();
  data.archive_path = archive_path;
  // Fixed values keep a run independent of the host's own properties.
  data.properties = SystemProperties({{"os.name", "Linux"},
                                      {"os.arch", "amd64"},
                                      {"java.version", "17.0.8"},
                                      {"file.separator", "/"}});
  data.info.write_installation_information = true;
  data.info.uninstaller_path = "$INSTALL_PATH/Uninstaller";
  data.info.uninstaller_name = "uninstaller.jar";

  std::string bytes;
  std::vector<PackInfoRecord> catalogue;
  if (!session->resources_->GetBytes("packs.info", &bytes, err) ||
      !DecodePackCatalogue(bytes, &catalogue, err)) {
    return nullptr;
  }
  bytes = std::string();  // the catalogue's bytes are done with
  if (!session->resources_->GetText("langpacks/eng.xml", &bytes, err) ||
      !ParseMessageTable(bytes, "langpacks/eng.xml", &data.messages, err)) {
    return nullptr;
  }
  // Copies the preselected packs in catalogue order; this has to happen before the catalogue is
  // moved away below.
  for (const PackInfoRecord& info : catalogue) {
    if (info.pack.preselected) data.selected_packs.push_back(info.pack);
  }
  // The whole catalogue becomes available, with no filter by operating system here.
  // pack_catalogue_pending keeps its false default because the lists are set directly.
  data.available_packs = std::move(catalogue);
  data.variables.Set("INSTALL_PATH", install_path);
  data.variables.Set("APP_NAME", "Tarvenix");
  return session;
}

}  // namespace tarvenix::test
