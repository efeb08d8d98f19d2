/*
 * Writes a complete installer file: launcher bytes first, then a zip archive on the same
 * descriptor. One object carries a run from start to end, and its steps share the error string,
 * the options and the description's modification time. Inputs are checked and records encoded in
 * memory before the output is opened; then entries are streamed in a fixed order and the file is
 * committed. Each step returns false on failure, which ends the run before the commit.
 */
#include "compiler/installer_compiler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "archive/pack_info_record.h"
#include "archive/zip_writer.h"
#include "common/atomic_file.h"
#include "common/file_util.h"
#include "common/scoped_fd.h"
#include "compiler/archive_plan.h"
#include "compiler/compile_errors.h"
#include "compiler/descriptor_records.h"
#include "compiler/engine_forms.h"
#include "compiler/pack_catalogue.h"
#include "compiler/pack_scanner.h"
#include "compiler/pack_stream_source.h"

namespace tarvenix {

namespace {

// Files at least this large are deflated on all threads.
constexpr uint64_t kParallelFileSize = 4 << 20;

// Reads a whole file in pieces.
class FileSource {
 public:
  bool Open(const std::string& path, std::string* err) {
    path_ = path;
    fd_.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd_.valid()) {
      *err = path + ": " + ErrnoText(errno);
      return false;
    }
    return true;
  }

  // The returned function keeps a pointer to this object, so the FileSource must outlive its use.
  // A call may deliver fewer bytes than capacity; end of file is success with *got equal to 0.
  ByteSource AsByteSource() {
    return [this](char* buf, size_t capacity, size_t* got, std::string* err) {
      for (;;) {
        ssize_t n = ::read(fd_.get(), buf, capacity);
        // A read interrupted by a signal before it delivered data is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          *err = path_ + ": " + ErrnoText(errno);
          return false;
        }
        *got = static_cast<size_t>(n);
        return true;
      }
    };
  }

 private:
  std::string path_;
  ScopedFd fd_;
};

bool CopyLauncher(const std::string& launcher, int out_fd, const std::string& out_name,
                  std::string* err) {
  uint64_t total = 0;
  if (!CopyFileToFd(launcher, "launcher " + launcher, out_fd, out_name, err, &total)) {
    return false;
  }
  // The size is known only after the copy. Returning false here makes Run leave before Commit.
  if (total == 0) {
    *err = "launcher " + launcher + " is empty";
    return false;
  }
  return true;
}

// Holds references to the description and options and the caller's err pointer, so all three must
// outlive it.
class Compilation {
 public:
  Compilation(const InstallerDescription& d, const CompileOptions& options, std::string* err)
      : d_(d), options_(options), err_(err) {}

  bool Run() {
    struct stat st;
    // Must be set before CheckInputs, which passes it on to PlanArchiveEntries. If the description
    // cannot be examined, the time is 0.
    generated_mtime_ = ::stat(d_.path.c_str(), &st) == 0 ? st.st_mtim.tv_sec : 0;
    const int64_t generated_mtime = generated_mtime_;
    // Everything that can fail on the inputs fails here, before any output.
    std::vector<ScannedPack> scanned;
    std::vector<PlannedEntry> entries;
    std::vector<std::vector<std::string>> uninstaller_contents;
    std::vector<EncodedRecord> records;
    PackCatalogue catalogue;
    std::string catalogue_bytes;
    if (!CheckInputs(&scanned, &entries)) return false;
    // Has to happen before the catalogue is built from scanned. Payload times are in milliseconds,
    // so an epoch of 100 becomes 100000. fixed_time has no effect on them; it governs entry times
    // only.
    if (options_.source_date_epoch) {
      for (ScannedPack& pack : scanned) {
        for (PackEntry& entry : pack.entries) entry.mtime_ms = *options_.source_date_epoch * 1000;
      }
    }
    if (!ExpandUninstallerContents(d_, entries, &uninstaller_contents, err_) ||
        !EncodeDescriptorRecords(d_, uninstaller_contents, &records, err_) ||
        !BuildPackCatalogue(scanned, &catalogue, err_)) {
      return false;
    }
    if (!EncodePackCatalogue(catalogue.packs, &catalogue_bytes, err_)) {
      *err_ = "resources/packs.info: " + *err_;
      return false;
    }

    AtomicFile out(RealFileSystem());
    // The launcher is copied before any archive entry is added, so its bytes come first in the
    // file.
    if (!out.Open(options_.output, err_, {.mode = 0755}) ||
        !CopyLauncher(d_.launcher, out.fd(), options_.output, err_)) {
      return false;
    }
    ZipWriter zip(out.fd(), options_.output, options_.level);
    // Filled in before the first AddPlanned call, which already uses these settings for large
    // files.
    parallel_.level = options_.level;
    parallel_.threads = options_.threads;

    size_t first_resource = 0;
    // Finds where the descriptor records go. With entries a, b, resources/x the index is 2: a and
    // b are written, then the records, then resources/x. Without any resource the index equals the
    // size, and the second loop adds nothing.
    while (first_resource < entries.size() &&
           !entries[first_resource].name.starts_with("resources/")) {
      ++first_resource;
    }
    for (size_t i = 0; i < first_resource; ++i) {
      if (!AddPlanned(&zip, entries[i])) return false;
    }
    for (const EncodedRecord& record : records) {
      if (!zip.AddBytes("resources/" + record.name, Time(generated_mtime), record.bytes, err_)) {
        return false;
      }
    }
    for (size_t i = first_resource; i < entries.size(); ++i) {
      if (!AddPlanned(&zip, entries[i])) return false;
    }
    if (!AddPacks(&zip, catalogue, Time(generated_mtime))) return false;
    // The catalogue was encoded before the output was opened but is written after the pack
    // streams. Finish has to succeed before Commit puts the file in place.
    if (!zip.AddBytes("resources/packs.info", Time(generated_mtime), catalogue_bytes, err_) ||
        !zip.Finish(err_)) {
      return false;
    }
    return out.Commit(err_);
  }

 private:
  // The checks of the inputs that do not depend on each other: the pages and
  // listeners the engine has, the payload, the code and resources, the
  // launcher. Every error they find is reported at once, in line order.
  bool CheckInputs(std::vector<ScannedPack>* scanned, std::vector<PlannedEntry>* entries) {
    CompileErrors errors(d_.path);
    // Each text is "<description>:<line>: ..." (several one a line): the line
    // orders it among the others.
    auto add = [&](const std::string& text) {
      for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string one = text.substr(start, end - start);
        const std::string prefix = d_.path + ":";
        int line = 0;
        if (one.starts_with(prefix)) line = std::atoi(one.c_str() + prefix.size());
        errors.AddFormatted(line, one);
        start = end + 1;
      }
    };
    for (const std::string& missing : MissingEngineForms(d_)) add(missing);
    std::string err;
    // A failure does not end the checks, so a bad pack and a bad resource are reported in the same
    // run.
    if (!ScanPacks(d_, scanned, &err)) add(err);
    if (!PlanArchiveEntries(d_, generated_mtime_, entries, &err)) add(err);
    struct stat st;
    if (::stat(d_.launcher.c_str(), &st) != 0) {
      errors.Add(d_.launcher_line, "launcher " + d_.launcher + ": " + ErrnoText(errno));
    }
    if (errors.empty()) return true;
    *err_ = errors.Text();
    return false;
  }

  // fixed_time wins over source_date_epoch, and own is used when neither is set. With fixed_time
  // 10 and epoch 20 the result is 10.
  int64_t Time(int64_t own) const {
    return options_.fixed_time.value_or(options_.source_date_epoch.value_or(own));
  }

  bool AddPlanned(ZipWriter* zip, const PlannedEntry& entry) {
    // An empty source marks a directory entry, which has nothing to open or read.
    if (entry.source.empty()) return zip->AddDirectory(entry.name, Time(entry.mtime), err_);
    FileSource source;
    struct stat st;
    if (!source.Open(entry.source, err_)) return false;
    const uint64_t size =
        ::stat(entry.source.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    // The limit is 4194304 bytes, and a file of exactly that size takes the parallel path. If stat
    // fails, size is 0 and the file goes through AddFile.
    if (size >= kParallelFileSize) {
      return zip->AddFileParallel(entry.name, Time(entry.mtime), source.AsByteSource(), parallel_,
                                  err_, size);
    }
    return zip->AddFile(entry.name, Time(entry.mtime), source.AsByteSource(), err_, size);
  }

  // mtime has already been through Time() in Run, so it is used as it is.
  bool AddPacks(ZipWriter* zip, const PackCatalogue& catalogue, int64_t mtime) {
    ProgressDisplay* progress = options_.progress;
    if (progress) {
      uint64_t total = 0;
      for (const PackStreamPlan& plan : catalogue.streams) total += plan.length;
      progress->SetTotals(static_cast<int>(catalogue.streams.size()), total);
    }
    for (size_t i = 0; i < catalogue.streams.size(); ++i) {
      const PackStreamPlan& plan = catalogue.streams[i];
      // Stream i is shown under the name of pack i, so streams and packs must be in the same order
      // and each pack must have a name.
      if (progress) progress->BeginPack(static_cast<int>(i), *catalogue.packs[i].pack.name);
      PackStreamSource source(plan, progress);
      if (!zip->AddFileParallel(plan.entry_name, mtime, source.AsByteSource(), parallel_, err_,
                                plan.length)) {
        return false;
      }
    }
    // Reached only when all streams were written; a failed one returns earlier without finishing
    // the display.
    if (progress) progress->Finish();
    return true;
  }

  const InstallerDescription& d_;
  const CompileOptions& options_;
  std::string* err_;
  int64_t generated_mtime_ = 0;
  ParallelDeflateOptions parallel_;
};

}  // namespace

bool CompileInstaller(const InstallerDescription& description, const CompileOptions& options,
                      std::string* err) {
  return Compilation(description, options, err).Run();
}

}  // namespace tarvenix
