/*
 * Installs the selected packs one after another from their compressed streams. Run picks the packs
 * and brackets the work with the start and stop events; Install validates the targets, then hands
 * each pack to InstallPack, which opens its stream and passes the records in order to
 * InstallRecord and WriteFile. A pack stream is read strictly forward, so the bytes of a file that
 * is not written must still be skipped, or later files would get the wrong contents. Linked files
 * are read by CopyLinked through a separate stream and leave the pack's own position alone. The
 * first failure ends the run.
 */
#include "framework/unpack/unpacker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "archive/pack_stream_reader.h"
#include "common/file_util.h"
#include "framework/base/target_path.h"
#include "framework/base/unpacker_os_match.h"
#include "framework/files/installation_information_file.h"
#include "framework/unpack/executable_runner.h"
#include "framework/unpack/override_rule.h"
#include "framework/unpack/pack_catalogue.h"
#include "framework/unpack/unpacker_read_ahead.h"

namespace tarvenix {
namespace {

using Kind = UnpackResult::Kind;

// The copy loop hands over at most kPackCopyChunkSize bytes at a time;
// gathering them into writes of this size keeps the system calls per byte low
// without changing where cancellation is checked.
constexpr size_t kWriteBufferSize = 1 << 20;

// The path up to the last slash: "a/b/c.txt" gives "a/b", and "c.txt" gives an empty string.
std::string ParentOf(const std::string& relative) {
  size_t slash = relative.rfind('/');
  return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

// Collects chunks and writes them to `fd` in large pieces.
class BufferedFileSink {
 public:
  // Keeps references to fs and target and a pointer to buffer, so all three must outlive the sink.
  // The destructor does not write what is still buffered: the caller has to call Flush and check
  // its result.
  BufferedFileSink(FileSystem& fs, std::vector<char>* buffer, int fd, const std::string& target)
      : fs_(fs), buffer_(buffer), fd_(fd), target_(target) {}

  bool Append(std::string_view data, std::string* err) {
    // Makes room first. With 1,000,000 bytes waiting in a buffer of 1,048,576, a chunk of 65,536
    // would not fit, so the waiting bytes are written and the chunk starts an empty buffer.
    if (used_ + data.size() > buffer_->size() && !Flush(err)) return false;
    // A chunk larger than the whole buffer is written directly. The order of bytes holds because
    // the line above has already emptied the buffer in this case.
    if (data.size() > buffer_->size()) return Write(data.data(), data.size(), err);
    std::copy(data.begin(), data.end(), buffer_->begin() + static_cast<ptrdiff_t>(used_));
    used_ += data.size();
    return true;
  }

  bool Flush(std::string* err) {
    if (used_ == 0) return true;
    bool ok = Write(buffer_->data(), used_, err);
    // Cleared after a failed write too, so those bytes are not tried again and the caller must
    // give up the file.
    used_ = 0;
    return ok;
  }

  // The returned function captures this and must not be called after the sink is gone.
  ByteSink AsSink() {
    return [this](std::string_view data, std::string* err) { return Append(data, err); };
  }

 private:
  bool Write(const char* data, size_t size, std::string* err) {
    if (fs_.WriteAll(fd_, data, size)) return true;
    *err = target_ + ": " + ErrnoText(errno);
    return false;
  }

  FileSystem& fs_;
  std::vector<char>* buffer_;
  int fd_;
  const std::string& target_;
  size_t used_ = 0;
};

}  // namespace

// The state of one pack while InstallPack works on it. info points to the catalogue's record, not
// a copy, and write_buffer serves one file at a time, linked ones included, so it is allocated
// once per pack. reader stays null until the stream has been opened.
struct Unpacker::PackRun {
  const PackInfoRecord* info = nullptr;
  int index = 0;
  std::string stream_name;
  uint64_t stream_size = 0;
  std::unique_ptr<PackReadAhead> reader;
  std::vector<char> write_buffer;
};

Unpacker::Unpacker(InstallData* data, UnpackerEnvironment env)
    : data_(data), env_(std::move(env)) {}

Unpacker::~Unpacker() = default;

void Unpacker::Log(const std::string& line) const {
  if (env_.log) {
    env_.log(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

FileSystem& Unpacker::FileSystemInUse() const { return env_.fs ? *env_.fs : RealFileSystem(); }

bool Unpacker::Cancelled() const { return env_.cancel != nullptr && env_.cancel->load(); }

bool Unpacker::Holds(const std::optional<std::string>& condition) const {
  if (!condition) return true;
  // A condition without an evaluator in the environment counts as not met, so the pack or record
  // that carries it is left out.
  return env_.condition && env_.condition(*condition);
}

// A message found under lang_pack_id wins; an id without a message falls back to the plain name,
// and a pack without a name gives an empty string.
std::string Unpacker::DisplayName(const PackRecord& pack) const {
  if (pack.hidden) return "";
  if (pack.lang_pack_id) {
    if (const std::string* text = data_->messages.Find(*pack.lang_pack_id)) return *text;
  }
  return pack.name.value_or("");
}

// Builds the result for a failure while a pack is being unpacked. If the reader reports a
// cancellation, the failure is classed as one whatever the cause text says. The reader is tested
// for null because this is also called when opening the stream has failed.
UnpackResult Unpacker::PackFailure(const PackRun& run, const std::string& cause) const {
  if (run.reader && run.reader->cancelled()) {
    return UnpackResult::Failure(Kind::kCancelled, cause);
  }
  return UnpackResult::Failure(Kind::kPackFailure,
                               "Failed to unpack pack: " + run.info->pack.name.value_or(""), cause);
}

UnpackResult Unpacker::Run() {
  // Cleared first so that a failed run does not leave the success of an earlier one behind.
  data_->install_success = false;
  UnpackResult result;
  std::vector<const PackInfoRecord*> packs;
  std::string why;
  // These failures are stored instead of returned at once, so that the start and stop events are
  // still sent; the start event then announces 0 packs.
  if (!data_->resources) {
    result = UnpackResult::Failure(Kind::kOther, "No installer archive to unpack from");
  } else if (!ReadPendingPackCatalogue(data_, &why)) {
    result = UnpackResult::Failure(Kind::kOther, why);
  } else {
    // Read once for the whole run: decoding it a second time would double
    // the memory its object graph takes, for the same records.
    for (const PackInfoRecord& info : data_->available_packs) {
      // Packs are matched by name alone, so records that share a name are selected together, and
      // two without a name compare as equal.
      const bool selected =
          std::any_of(data_->selected_packs.begin(), data_->selected_packs.end(),
                      [&](const PackRecord& pack) { return pack.name == info.pack.name; });
      // The pointers lead into available_packs, which must therefore not be changed until the run
      // has ended.
      if (selected && Holds(info.pack.condition)) packs.push_back(&info);
    }
  }
  env_.progress->StartAction("Unpacking", static_cast<int>(packs.size()));
  if (result.ok()) result = Install(&packs);
  // Before the stop event: a listener on another thread reads the result
  // when it handles that event.
  data_->install_success = result.ok();
  env_.progress->StopAction();
  return result;
}

UnpackResult Unpacker::Install(std::vector<const PackInfoRecord*>* packs) {
  const std::optional<std::string> install_path = data_->variables.Get("INSTALL_PATH");
  if (!install_path || install_path->empty()) {
    return UnpackResult::Failure(Kind::kOther, "INSTALL_PATH is not set");
  }
  install_dir_ = NormalizeInstallDir(*install_path);
  tree_ = std::make_unique<TargetTree>(install_dir_, env_.fs ? *env_.fs : RealFileSystem());
  file_listeners_.clear();
  for (InstallerListener* listener : env_.listeners) {
    if (listener->IsFileListener()) file_listeners_.push_back(listener);
  }

  if (UnpackResult result = Validate(*packs); !result.ok()) return result;
  bytes_total_ = bytes_before_ = 0;
  for (const PackInfoRecord* info : *packs) {
    std::string why;
    const ZipEntry* stream =
        data_->resources->Find(PackStreamResourceName(info->pack.name.value_or("")), &why);
    // A stream that is not found adds nothing to the total; InstallPack reports it when it comes
    // to open it.
    if (stream != nullptr) bytes_total_ += stream->uncompressed_size;
  }

  std::vector<PackRecord> pack_records;
  for (const PackInfoRecord* info : *packs) pack_records.push_back(info->pack);
  std::string err;
  for (InstallerListener* listener : env_.listeners) {
    if (!listener->BeforePacks(pack_records, env_.progress, &err)) {
      return UnpackResult::Failure(Kind::kOther, err);
    }
  }
  for (size_t i = 0; i < packs->size(); ++i) {
    if (Cancelled()) return UnpackResult::Failure(Kind::kCancelled, "Copy operation cancelled");
    if (UnpackResult result = InstallPack(*(*packs)[i], static_cast<int>(i)); !result.ok()) {
      return result;
    }
  }
  for (InstallerListener* listener : env_.listeners) {
    if (!listener->AfterPacks(pack_records, env_.progress, &err)) {
      return UnpackResult::Failure(Kind::kOther, err);
    }
  }
  if (data_->info.write_installation_information) {
    if (!WriteInstallationInformationFile(install_dir_, pack_records, data_->variables, &err,
                                          FileSystemInUse())) {
      return UnpackResult::Failure(Kind::kOther, err);
    }
    // Listed for removal whatever the uninstall flags of the packs say, and not before the file
    // has been written.
    data_->uninstall.AddFile(InstallationInformationPath(install_dir_), true);
  }
  return UnpackResult::Success();
}

// Tests the records of the chosen packs without looking at their conditions or OS constraints, so
// a bad target refuses the installation even in a record that would have been passed over.
UnpackResult Unpacker::Validate(const std::vector<const PackInfoRecord*>& packs) {
  std::string err;
  for (const PackInfoRecord* info : packs) {
    const std::string where = "pack " + info->pack.name.value_or("") + ": ";
    for (const PackFileRecord& record : info->files) {
      TargetPath target;
      if (!record.target_path) {
        return UnpackResult::Failure(Kind::kOther,
                                     where + "a record has no target (installer corrupted?)");
      }
      if (!ResolveTargetPath(*record.target_path, install_dir_, data_->variables, &target, &err) ||
          !tree_->CheckLinks(target.relative, &err)) {
        return UnpackResult::Failure(Kind::kOther, err);
      }
      if (record.is_directory) continue;
      const PackFileRecord* link = record.linked_pack_file.record.get();
      // For a linked file the linked record's fields count, and CopyLinked dereferences its stream
      // name unchecked. For an ordinary file, size is what the stream holds and length what is
      // written: size 120 and length 100 write 100 bytes and skip 20. Negative values must stop
      // here, because later casts to uint64_t would turn them into huge counts.
      const bool sizes_ok =
          link ? link->stream_resource_name && link->stream_offset >= 0 && link->length >= 0
               : record.length >= 0 && record.size >= record.length;
      if (!sizes_ok) {
        return UnpackResult::Failure(Kind::kOther, *record.target_path +
                                                       ": impossible stream position or size "
                                                       "(installer corrupted?)");
      }
    }
  }
  return UnpackResult::Success();
}

UnpackResult Unpacker::InstallPack(const PackInfoRecord& info, int index) {
  const PackRecord& pack = info.pack;
  std::string err;
  for (InstallerListener* listener : env_.listeners) {
    if (!listener->BeforePack(pack, index, &err)) return UnpackResult::Failure(Kind::kOther, err);
  }
  env_.progress->NextStep(DisplayName(pack), index + 1, static_cast<int>(info.files.size()));

  PackRun run;
  run.info = &info;
  run.index = index;
  run.stream_name = PackStreamResourceName(pack.name.value_or(""));
  std::unique_ptr<PackStreamReader> reader =
      PackStreamReader::Open(*data_->resources, run.stream_name, nullptr, &err);
  if (!reader) return PackFailure(run, err);
  // The result is dereferenced without a test, relying on the open above having found the same
  // name.
  run.stream_size = data_->resources->Find(run.stream_name, &err)->uncompressed_size;
  run.reader = std::make_unique<PackReadAhead>(std::move(reader), run.stream_size, env_.cancel);
  // Resized, not reserved, because BufferedFileSink takes the vector's size as its capacity.
  run.write_buffer.resize(kWriteBufferSize);

  for (size_t i = 0; i < info.files.size(); ++i) {
    if (UnpackResult result = InstallRecord(&run, info.files[i], static_cast<int>(i) + 1);
        !result.ok()) {
      return result;
    }
    // Overall progress adds the streams of finished packs to the position in this one: with packs
    // of 300 and 700 bytes, position 200 in the second reports 500 of 1000.
    env_.progress->Bytes(run.reader->position(), run.stream_size,
                         bytes_before_ + run.reader->position(), bytes_total_);
  }
  // Has to come before the executables, so that no program of a pack runs until the pack's stream
  // has been read to its end.
  if (UnpackResult result = FinishStream(&run); !result.ok()) return result;
  bytes_before_ += run.stream_size;
  // A program started after a stop was asked for would only add to what the
  // run has to take back.
  if (Cancelled()) return UnpackResult::Failure(Kind::kCancelled, "Copy operation cancelled");

  if (!info.executables.empty()) env_.progress->BeforePrograms();
  ExecutableRunner::Context context;
  context.variables = &data_->variables;
  context.properties = &data_->properties;
  context.java_home = data_->java_home;
  context.runner = env_.runner;
  context.prompt = env_.prompt;
  context.uninstall = &data_->uninstall;
  context.condition = env_.condition;
  context.log = env_.log;
  if (!ExecutableRunner(std::move(context)).Run(info.executables, &err)) {
    return UnpackResult::Failure(Kind::kPackFailure, err);
  }

  for (InstallerListener* listener : env_.listeners) {
    if (!listener->AfterPack(pack, index, &err)) return UnpackResult::Failure(Kind::kOther, err);
  }
  return UnpackResult::Success();
}

UnpackResult Unpacker::FinishStream(PackRun* run) {
  // Files skipped at the end, or bytes the catalogue does not describe, would
  // leave the stream unread and its CRC unchecked: a damaged pack must never
  // pass as installed.
  std::string err;
  if (!run->reader->Finish(&err)) return PackFailure(*run, err);
  if (run->stream_size == 0) {
    // Nothing was read, so nothing was checked yet.
    std::unique_ptr<EntryStream> stream = data_->resources->OpenStream(run->stream_name, &err);
    char byte;
    size_t got = 0;
    // The count in got is not looked at: what matters is that the read itself succeeds.
    if (!stream || !stream->Read(&byte, 1, &got, &err)) return PackFailure(*run, err);
  }
  // CopyLinked looks here to avoid reading the rest of the same stream again for a later link.
  verified_streams_.insert(run->stream_name);
  return UnpackResult::Success();
}

UnpackResult Unpacker::InstallRecord(PackRun* run, const PackFileRecord& record, int position) {
  const PackRecord& pack = run->info->pack;
  const bool linked = record.linked_pack_file.record != nullptr;
  std::string err;
  // A record that does not apply still has its bytes in the pack stream, and they are skipped by
  // size, not by length. Directories and linked files have none there, so nothing is skipped for
  // them.
  if (!Holds(record.condition) || !OsConstraintsMatch(record.os_constraints, data_->properties)) {
    if (record.is_directory || linked) return UnpackResult::Success();
    if (!run->reader->SkipFile(static_cast<uint64_t>(record.size), &err)) {
      return PackFailure(*run, err);
    }
    return UnpackResult::Success();
  }

  TargetPath target;
  // Validate keeps none of the paths it worked out, so the target is resolved again, with the
  // variables as they are now.
  if (!ResolveTargetPath(record.target_path.value_or(""), install_dir_, data_->variables, &target,
                         &err)) {
    return UnpackResult::Failure(Kind::kOther, err);
  }

  TargetTree::DirectoryEvent event;
  // EnsureDirectory returns false both for a listener's refusal and for its own errors; this flag
  // tells them apart, so that a refusal keeps the listener's text instead of being reported as a
  // failed pack.
  bool listener_refused = false;
  if (!file_listeners_.empty()) {
    event = [&](const std::string& dir, bool before, std::string* e) {
      for (InstallerListener* listener : file_listeners_) {
        if (!(before ? listener->BeforeDir(dir, &record, pack, e)
                     : listener->AfterDir(dir, &record, pack, e))) {
          listener_refused = true;
          return false;
        }
      }
      return true;
    };
  }
  const std::string dir = record.is_directory ? target.relative : ParentOf(target.relative);
  if (!tree_->EnsureDirectory(dir, event, &err)) {
    return listener_refused ? UnpackResult::Failure(Kind::kOther, err) : PackFailure(*run, err);
  }
  // Recorded before the copy, so a file whose writing fails halfway is already on the list.
  data_->uninstall.AddFile(target.absolute, pack.uninstall);
  if (record.is_directory) return UnpackResult::Success();

  for (InstallerListener* listener : file_listeners_) {
    if (!listener->BeforeFile(target.absolute, record, pack, &err)) {
      return UnpackResult::Failure(Kind::kOther, err);
    }
  }
  env_.progress->Progress(position, target.absolute);

  int64_t existing_mtime = 0;
  // The order of tests matters: the existing file is looked up when the type does not simply
  // replace, and ShouldOverwrite, which may ask the user, runs when there is something to replace.
  if (record.override_type != OverrideType::kTrue &&
      tree_->Exists(target.relative, &existing_mtime) &&
      !ShouldOverwrite(record.override_type, target.absolute, existing_mtime, record.mtime,
                       data_->messages, env_.prompt)) {
    // Keeping the existing file must still move the stream past the packed one, or the next file
    // would start with these bytes.
    if (!linked && !run->reader->SkipFile(static_cast<uint64_t>(record.size), &err)) {
      return PackFailure(*run, err);
    }
    // A kept file has had BeforeFile and Progress but gets no AfterFile.
    return UnpackResult::Success();
  }

  if (UnpackResult result = WriteFile(run, record, target.relative, target.absolute);
      !result.ok()) {
    return result;
  }
  for (InstallerListener* listener : file_listeners_) {
    if (!listener->AfterFile(target.absolute, record, pack, &err)) {
      return UnpackResult::Failure(Kind::kOther, err);
    }
  }
  return UnpackResult::Success();
}

UnpackResult Unpacker::WriteFile(PackRun* run, const PackFileRecord& record,
                                 const std::string& relative, const std::string& absolute) {
  std::string err;
  ScopedFd fd = tree_->CreateFile(relative, &err);
  if (!fd.valid()) return PackFailure(*run, err);

  if (const PackFileRecord* link = record.linked_pack_file.record.get()) {
    if (UnpackResult result = CopyLinked(run, *link, fd.get(), absolute); !result.ok()) {
      return result;
    }
  } else {
    BufferedFileSink sink(FileSystemInUse(), &run->write_buffer, fd.get(), absolute);
    if (!run->reader->CopyFile(static_cast<uint64_t>(record.length), sink.AsSink(), &err) ||
        !sink.Flush(&err)) {
      return PackFailure(*run, err);
    }
    // Bytes the stream holds beyond the file's length belong to no file.
    if (record.size > record.length &&
        !run->reader->SkipFile(static_cast<uint64_t>(record.size - record.length), &err)) {
      return PackFailure(*run, err);
    }
  }

  // Set after the last write and flush, because a later write would change the modification time
  // again. A negative mtime leaves the time the file got from being written.
  if (record.mtime >= 0) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(record.mtime / 1000);
    // The remainder in milliseconds becomes nanoseconds: 1500 gives 1 second and 500,000,000
    // nanoseconds.
    times[1].tv_nsec = static_cast<long>(record.mtime % 1000) * 1000000;
    // A failure here is logged and the run goes on, since the file's contents are already
    // complete.
    if (::futimens(fd.get(), times) != 0) {
      Log("Failed to set last modified timestamp for: " + absolute);
    }
  }
  // Release gives up ownership first, so the descriptor is not closed a second time on return. The
  // result is checked because close can report a write error that earlier calls did not.
  if (::close(fd.Release()) != 0) return PackFailure(*run, absolute + ": " + ErrnoText(errno));
  return UnpackResult::Success();
}

UnpackResult Unpacker::CopyLinked(PackRun* run, const PackFileRecord& link, int fd,
                                  const std::string& absolute) {
  std::string err;
  const std::string& stream_name = *link.stream_resource_name;
  std::unique_ptr<EntryStream> stream = data_->resources->OpenStream(stream_name, &err);
  if (!stream) return PackFailure(*run, err);
  // Taken before the stream is moved into the reader on the next line.
  const uint64_t size = stream->size();
  PackStreamReader reader(*data_->resources, std::move(stream), env_.cancel);
  // Can share the pack's write buffer because WriteFile creates no sink of its own for a linked
  // file.
  BufferedFileSink sink(FileSystemInUse(), &run->write_buffer, fd, absolute);
  const uint64_t offset = static_cast<uint64_t>(link.stream_offset);
  const uint64_t length = static_cast<uint64_t>(link.length);
  bool ok = reader.SkipFile(offset, &err) && reader.CopyFile(length, sink.AsSink(), &err) &&
            sink.Flush(&err);
  // The bytes are trusted once their stream has been read to its checked end,
  // in this run or now.
  if (ok && !verified_streams_.count(stream_name)) {
    // Reads on to the end of the stream: with 1000 bytes, offset 500 and length 100, the position
    // is 600 after the copy and 400 bytes are skipped. At or past the end there is nothing left to
    // skip, and the test also keeps the unsigned subtraction from wrapping.
    ok = reader.position() >= size || reader.SkipFile(size - reader.position(), &err);
    if (ok) verified_streams_.insert(stream_name);
  }
  if (!ok) {
    // Asked of this function's own reader, because PackFailure looks at the pack's reader, which
    // may not have noticed the cancellation.
    if (reader.cancelled()) return UnpackResult::Failure(Kind::kCancelled, err);
    return PackFailure(*run, err);
  }
  return UnpackResult::Success();
}

}  // namespace tarvenix
