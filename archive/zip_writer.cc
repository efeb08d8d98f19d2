/*
 * Streams a ZIP archive to a descriptor in one forward pass, without seeking back to patch
 * anything. Each entry goes through StartEntry, which emits a local header with unknown CRC and
 * sizes, then deflate data, then EndEntry, which emits them in a data descriptor. What the central
 * directory needs is kept in records_ until Finish writes it with the end records. Small pieces
 * gather in buffer_, and offset_ advances as bytes are written out. One entry may be open at a
 * time, and the first failure is kept in error_, which blocks later calls.
 */
#include "archive/zip_writer.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>

#include "archive/zip_format.h"
#include "common/file_util.h"

namespace tarvenix {
namespace {

constexpr uint16_t kVersion = 20;
constexpr uint16_t kFlags = zip::kFlagDataDescriptor | zip::kFlagUtf8;
// 1 MiB: Write flushes once the buffer reaches this size, and AppendPrecompressed sends parts of
// at least this size out directly.
constexpr size_t kFlushThreshold = 1 << 20;
// A 32-bit field must stay below the value that means "see ZIP64".
constexpr uint64_t kZip32Limit = zip::kZip64Marker;
constexpr size_t kMaxEntries = 0xffff;
// An entry expected this large gets a ZIP64 local header: deflate adds at most
// about 0.03% to incompressible data (plus a few bytes per parallel block), so
// anything smaller stays below 4 GiB however it compresses.
constexpr uint64_t kZip64ExpectedSize = 0xff000000;

// The Put helpers append a fixed-width field through the zip::Store functions, so a header is
// built by calling them in the on-disk field order.
void PutU16(std::string* out, uint16_t v) {
  unsigned char b[2];
  zip::StoreU16(b, v);
  out->append(reinterpret_cast<const char*>(b), 2);
}
void PutU32(std::string* out, uint32_t v) {
  unsigned char b[4];
  zip::StoreU32(b, v);
  out->append(reinterpret_cast<const char*>(b), 4);
}
void PutU64(std::string* out, uint64_t v) {
  unsigned char b[8];
  zip::StoreU64(b, v);
  out->append(reinterpret_cast<const char*>(b), 8);
}
// The 32-bit field for `v`: the value itself, or the marker when it does not fit.
uint32_t Field32(uint64_t v) {
  return v >= kZip32Limit ? zip::kZip64Marker : static_cast<uint32_t>(v);
}

}  // namespace

// Records how many bytes already precede the archive: a descriptor positioned after a 6000-byte
// launcher gives prefix_ 6000. lseek returns -1 on a pipe, which fails the test below and leaves
// prefix_ at its initial value. The descriptor must already stand where the archive is to begin.
ZipWriter::ZipWriter(int fd, std::string display_name, int level)
    : fd_(fd), display_name_(std::move(display_name)), level_(level) {
  // A pipe has no position; its archive is taken to start the stream.
  off_t pos = ::lseek(fd_, 0, SEEK_CUR);
  if (pos > 0) prefix_ = static_cast<uint64_t>(pos);
}

// Nothing is finished or flushed here: without a successful Finish, bytes still in buffer_ are
// dropped and the output has no end record. The descriptor stays open for the caller to close.
ZipWriter::~ZipWriter() = default;

// Gate for the public calls. An earlier failure is reported again with its original message, ahead
// of the finished check. Calling after Finish is refused without setting error_.
bool ZipWriter::Usable(std::string* err) const {
  if (!error_.empty()) {
    *err = error_;
    return false;
  }
  if (finished_) {
    *err = display_name_ + ": archive already finished";
    return false;
  }
  return true;
}

// Makes the failure permanent, because the output may end in the middle of a record and nothing
// appended later could repair it. The message is taken by value, so callers can pass *err itself.
// Returning false lets callers write "return Fail(...)".
bool ZipWriter::Fail(std::string message, std::string* err) {
  error_ = std::move(message);
  *err = error_;
  return false;
}

bool ZipWriter::Write(std::string_view data, std::string* err) {
  buffer_.append(data);
  if (buffer_.size() >= kFlushThreshold) return Flush(err);
  return true;
}

// A write_ callback, when set, replaces the descriptor for output. Callers build their message
// from errno, so a failing callback should set it.
bool ZipWriter::WriteOut(const void* data, size_t size) {
  return write_ ? write_(data, size) : WriteAll(fd_, data, size);
}

// offset_ moves only after the whole buffer went out. On failure the buffer is kept, but error_
// stops it from being sent again.
bool ZipWriter::Flush(std::string* err) {
  if (buffer_.empty()) return true;
  if (!WriteOut(buffer_.data(), buffer_.size())) {
    return Fail(display_name_ + ": write failed: " + ErrnoText(errno), err);
  }
  offset_ += buffer_.size();
  buffer_.clear();
  return true;
}

// Checks run before any byte of the entry is produced, yet a rejected name still fails the whole
// writer through Fail. The 0xffff limit on names comes from the 16-bit length field in the header.
bool ZipWriter::StartEntry(const std::string& name, int64_t mtime, bool directory,
                           uint64_t expected_size, std::string* err) {
  if (!Usable(err)) return false;
  if (in_entry_) return Fail(display_name_ + ": an entry is still open", err);
  if (name.empty()) return Fail(display_name_ + ": empty entry name", err);
  if (name.size() > 0xffff) return Fail(display_name_ + ": entry name too long: " + name, err);
  if (name.find('\0') != std::string::npos) {
    return Fail(display_name_ + ": entry name contains NUL", err);
  }
  if (directory != (name.back() == '/')) {
    return Fail(display_name_ + ": " + name +
                    (directory ? ": a directory name must end in '/'"
                               : ": a file name must not end in '/'"),
                err);
  }
  // Directories and files share one set, but "a/" and "a" differ as strings and do not collide.
  if (!names_.insert(name).second) {
    return Fail(display_name_ + ": duplicate entry name: " + name, err);
  }

  Record rec;
  rec.name = name;
  // Must be taken before the header is written, since the central directory points at the header's
  // first byte.
  rec.local_header_offset = size();
  // Decided now because the header cannot be revisited: it fixes whether the descriptor will carry
  // 8-byte or 4-byte sizes.
  rec.zip64_local = expected_size >= kZip64ExpectedSize;
  zip::DosDateTime dos = zip::ToDosDateTime(mtime);
  rec.dos_time = dos.time;
  rec.dos_date = dos.date;
  // Only the first entry can carry the JAR marker, so a "META-INF/" added later is written as a
  // plain directory.
  rec.jar_marker = records_.empty() && name == "META-INF/";

  std::string header;
  header.reserve(zip::kLocalHeaderSize + name.size() + 24);
  PutU32(&header, zip::kLocalHeaderSignature);
  PutU16(&header, rec.zip64_local ? zip::kZip64Version : kVersion);
  PutU16(&header, kFlags);
  PutU16(&header, zip::kMethodDeflated);
  PutU16(&header, rec.dos_time);
  PutU16(&header, rec.dos_date);
  // CRC and sizes follow in the data descriptor.
  PutU32(&header, 0);
  PutU32(&header, rec.zip64_local ? zip::kZip64Marker : 0);
  PutU32(&header, rec.zip64_local ? zip::kZip64Marker : 0);
  PutU16(&header, static_cast<uint16_t>(name.size()));
  // The marker is a bare 4-byte id and length; the ZIP64 field is 4 bytes plus two 8-byte sizes.
  // An entry with both would have 4 + 20 = 24 bytes.
  PutU16(&header, static_cast<uint16_t>((rec.jar_marker ? 4 : 0) + (rec.zip64_local ? 20 : 0)));
  header += name;
  if (rec.jar_marker) {
    PutU16(&header, zip::kJarMarkerHeaderId);
    PutU16(&header, 0);
  }
  if (rec.zip64_local) {
    PutU16(&header, zip::kZip64ExtraId);
    PutU16(&header, 16);
    // Both sizes are zero for the same reason as the CRC above: the real values come in the
    // descriptor.
    PutU64(&header, 0);
    PutU64(&header, 0);
  }
  records_.push_back(std::move(rec));
  in_entry_ = true;
  entry_written_ = 0;
  return Write(header, err);
}

// Closes the open entry, which is the last one in records_. A local header without the ZIP64 field
// promised 4-byte descriptor sizes, so a size that does not fit has to fail here; writing 8 bytes
// would make readers misjudge where the entry ends.
bool ZipWriter::EndEntry(uint32_t crc, uint64_t compressed_size, uint64_t size, std::string* err) {
  Record& rec = records_.back();
  if (!rec.zip64_local && (compressed_size >= kZip32Limit || size >= kZip32Limit)) {
    return Fail(display_name_ + ": " + rec.name +
                    ": entry reaches 4 GiB but was begun without its expected size",
                err);
  }
  rec.crc = crc;
  rec.compressed_size = compressed_size;
  rec.uncompressed_size = size;
  std::string descriptor;
  PutU32(&descriptor, zip::kDataDescriptorSignature);
  PutU32(&descriptor, crc);
  if (rec.zip64_local) {
    PutU64(&descriptor, compressed_size);
    PutU64(&descriptor, size);
  } else {
    PutU32(&descriptor, static_cast<uint32_t>(compressed_size));
    PutU32(&descriptor, static_cast<uint32_t>(size));
  }
  in_entry_ = false;
  return Write(descriptor, err);
}

// Directories are stored as deflated entries with an empty stream, so they share the header and
// descriptor path of files. The stream goes through Write, which does not count it in
// entry_written_, so its size is passed to EndEntry directly. The CRC-32 of no data is 0.
bool ZipWriter::AddDirectory(const std::string& name, int64_t mtime, std::string* err) {
  if (!StartEntry(name, mtime, /*directory=*/true, 0, err)) return false;
  if (!Write(zip::kEmptyDeflateStream, err)) return false;
  return EndEntry(0, zip::kEmptyDeflateStream.size(), 0, err);
}

// Deflated output comes back through the sink into AppendPrecompressed, which counts the
// compressed size, while the CRC and uncompressed size come from the result. A source or deflate
// error also goes through Fail, because a partial entry is already in the output.
bool ZipWriter::AddFile(const std::string& name, int64_t mtime, const ByteSource& source,
                        std::string* err, uint64_t expected_size) {
  if (!StartEntry(name, mtime, /*directory=*/false, expected_size, err)) return false;
  ByteSink sink = [this](std::string_view data, std::string* e) {
    return AppendPrecompressed(data, e);
  };
  DeflateResult result;
  if (!DeflateStream(source, sink, level_, &result, err)) return Fail(*err, err);
  return EndPrecompressed(result.crc32, result.uncompressed_size, err);
}

bool ZipWriter::AddBytes(const std::string& name, int64_t mtime, std::string_view data,
                         std::string* err) {
  return AddFile(name, mtime, MemorySource(data), err, data.size());
}

bool ZipWriter::AddFileParallel(const std::string& name, int64_t mtime, const ByteSource& source,
                                const ParallelDeflateOptions& options, std::string* err,
                                uint64_t expected_size) {
  if (!StartEntry(name, mtime, /*directory=*/false, expected_size, err)) return false;
  ByteSink sink = [this](std::string_view data, std::string* e) {
    return AppendPrecompressed(data, e);
  };
  DeflateResult result;
  if (!DeflateParallel(source, sink, options, &result, err)) return Fail(*err, err);
  return EndPrecompressed(result.crc32, result.uncompressed_size, err);
}

// The larger of the two sizes is the estimate, as deflate can grow data: 10 bytes deflated to 15
// gives 15. The && chain stops at the first failing step.
bool ZipWriter::AddPrecompressed(const std::string& name, int64_t mtime, uint32_t crc,
                                 uint64_t size, std::string_view deflated, std::string* err) {
  return BeginPrecompressed(name, mtime, err, std::max<uint64_t>(size, deflated.size())) &&
         AppendPrecompressed(deflated, err) && EndPrecompressed(crc, size, err);
}

bool ZipWriter::BeginPrecompressed(const std::string& name, int64_t mtime, std::string* err,
                                   uint64_t expected_size) {
  return StartEntry(name, mtime, /*directory=*/false, expected_size, err);
}

// May be called repeatedly between BeginPrecompressed and EndPrecompressed; the parts together
// must form one complete deflate stream. The running total is checked before the part is written,
// so an oversized entry stops early.
bool ZipWriter::AppendPrecompressed(std::string_view deflated_part, std::string* err) {
  if (!Usable(err)) return false;
  if (!in_entry_) return Fail(display_name_ + ": no entry is open", err);
  entry_written_ += deflated_part.size();
  if (entry_written_ >= kZip32Limit && !records_.back().zip64_local) {
    return Fail(display_name_ + ": " + records_.back().name +
                    ": entry reaches 4 GiB but was begun without its expected size",
                err);
  }
  if (deflated_part.size() >= kFlushThreshold) {
    // Large parts go straight out instead of through the buffer.
    if (!Flush(err)) return false;
    if (!WriteOut(deflated_part.data(), deflated_part.size())) {
      return Fail(display_name_ + ": write failed: " + ErrnoText(errno), err);
    }
    offset_ += deflated_part.size();
    return true;
  }
  return Write(deflated_part, err);
}

// The CRC and size describe the uncompressed data and are taken from the caller as given. Zero
// bytes are refused because even empty content needs a few bytes of deflate stream.
bool ZipWriter::EndPrecompressed(uint32_t crc, uint64_t size, std::string* err) {
  if (!Usable(err)) return false;
  if (!in_entry_) return Fail(display_name_ + ": no entry is open", err);
  if (entry_written_ == 0) {
    return Fail(display_name_ + ": " + records_.back().name + ": no deflate data", err);
  }
  return EndEntry(crc, entry_written_, size, err);
}

// Writes one central header per record in the order the entries were added, then the end records,
// then flushes. finished_ is set only when all of it succeeded.
bool ZipWriter::Finish(std::string* err) {
  if (!Usable(err)) return false;
  if (in_entry_) return Fail(display_name_ + ": an entry is still open", err);
  const uint64_t directory_offset = size();
  for (const Record& rec : records_) {
    // The ZIP64 extra field holds exactly the values whose fields are marked.
    std::string zip64;
    // The order is fixed by the format: uncompressed size, compressed size, offset. A small entry
    // starting at 5 GiB stores just the offset, so zip64 is 8 bytes, the extra field takes 12, and
    // both sizes stay in their 32-bit fields.
    if (rec.uncompressed_size >= kZip32Limit) PutU64(&zip64, rec.uncompressed_size);
    if (rec.compressed_size >= kZip32Limit) PutU64(&zip64, rec.compressed_size);
    if (rec.local_header_offset >= kZip32Limit) PutU64(&zip64, rec.local_header_offset);
    // An entry begun as ZIP64 that turned out small keeps the ZIP64 version but needs no extra
    // field here.
    const bool zip64_entry = rec.zip64_local || !zip64.empty();
    const uint16_t version = zip64_entry ? zip::kZip64Version : kVersion;
    const size_t extra_length = (rec.jar_marker ? 4 : 0) + (zip64.empty() ? 0 : 4 + zip64.size());
    std::string h;
    h.reserve(zip::kCentralHeaderSize + rec.name.size() + extra_length);
    PutU32(&h, zip::kCentralHeaderSignature);
    PutU16(&h, version);  // made by: MS-DOS file attributes
    PutU16(&h, version);
    PutU16(&h, kFlags);
    PutU16(&h, zip::kMethodDeflated);
    PutU16(&h, rec.dos_time);
    PutU16(&h, rec.dos_date);
    PutU32(&h, rec.crc);
    PutU32(&h, Field32(rec.compressed_size));
    PutU32(&h, Field32(rec.uncompressed_size));
    PutU16(&h, static_cast<uint16_t>(rec.name.size()));
    PutU16(&h, static_cast<uint16_t>(extra_length));
    PutU16(&h, 0);  // comment length
    PutU16(&h, 0);  // disk number
    PutU16(&h, 0);  // internal attributes
    PutU32(&h, 0);  // external attributes
    PutU32(&h, Field32(rec.local_header_offset));
    h += rec.name;
    if (rec.jar_marker) {
      PutU16(&h, zip::kJarMarkerHeaderId);
      PutU16(&h, 0);
    }
    if (!zip64.empty()) {
      PutU16(&h, zip::kZip64ExtraId);
      PutU16(&h, static_cast<uint16_t>(zip64.size()));
      h += zip64;
    }
    if (!Write(h, err)) return false;
  }
  if (!WriteEndRecords(directory_offset, err) || !Flush(err)) return false;
  finished_ = true;
  return true;
}

// Must run right after the last central header, since the directory size is the distance from
// directory_offset to the current end.
bool ZipWriter::WriteEndRecords(uint64_t directory_offset, std::string* err) {
  const uint64_t directory_size = size() - directory_offset;
  const uint64_t count = records_.size();
  std::string end;
  if (count > kMaxEntries || directory_size >= kZip32Limit || directory_offset >= kZip32Limit) {
    // The end records are still only in the local string, so size() here is where the ZIP64 end
    // record will start.
    const uint64_t record_offset = size();
    PutU32(&end, zip::kZip64EndRecordSignature);
    // The stored length leaves out the record's first 12 bytes, the 4-byte signature and this
    // 8-byte field.
    PutU64(&end, zip::kZip64EndRecordSize - 12);
    PutU16(&end, zip::kZip64Version);
    PutU16(&end, zip::kZip64Version);
    PutU32(&end, 0);
    PutU32(&end, 0);
    PutU64(&end, count);
    PutU64(&end, count);
    PutU64(&end, directory_size);
    PutU64(&end, directory_offset);
    PutU32(&end, zip::kZip64EndLocatorSignature);
    PutU32(&end, 0);
    PutU64(&end, prefix_ + record_offset);
    PutU32(&end, 1);
  }
  // Each field is marked on its own: 70000 entries with a small directory mark the counts, while
  // size and offset keep their real values.
  const uint16_t count16 =
      count > kMaxEntries ? zip::kZip64CountMarker : static_cast<uint16_t>(count);
  PutU32(&end, zip::kEndRecordSignature);
  PutU16(&end, 0);
  PutU16(&end, 0);
  PutU16(&end, count16);
  PutU16(&end, count16);
  PutU32(&end, Field32(directory_size));
  PutU32(&end, Field32(directory_offset));
  PutU16(&end, 0);
  return Write(end, err);
}

}  // namespace tarvenix
