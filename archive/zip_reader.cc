/*
 * Opens a ZIP archive from its end, builds an in-memory list of its entries and opens streams on
 * their data. Load runs FindEndRecord, ApplyZip64End and CheckDirectoryLocation in that order on
 * one DirectoryLocation, each relying on what the step before left there, then derives the
 * archive's start from it. ReadCentralDirectory next loads the whole directory and has
 * ReadCentralHeader turn it into entries_, indexed by by_name_. OpenEntry checks an entry's local
 * header against that list before it creates a stream, and ReadToString drains such a stream.
 * Reads here use pread, so the descriptor's offset plays no part.
 */
#include "archive/zip_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archive/little_endian_cursor.h"
#include "archive/zip_format.h"
#include "common/file_util.h"

namespace tarvenix {
namespace {

// Reads exactly `n` bytes at `pos`; false with errno set, or with errno 0 at
// the end of the file.
bool PreadExact(int fd, void* buf, size_t n, uint64_t pos) {
  auto* p = static_cast<char*>(buf);
  while (n > 0) {
    ssize_t r = ::pread(fd, p, n, static_cast<off_t>(pos));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) {
      // A pread that returns 0 leaves errno as it was, so an old error would otherwise show up in
      // ReadErrorText.
      errno = 0;
      return false;
    }
    p += r;
    n -= static_cast<size_t>(r);
    pos += static_cast<uint64_t>(r);
  }
  return true;
}

std::string ReadErrorText() { return errno == 0 ? "unexpected end of file" : ErrnoText(errno); }

// Where the central directory lies and what it holds, from the end record and
// then the ZIP64 end record when there is one.
struct DirectoryLocation {
  uint64_t entries_on_disk = 0;
  uint64_t entry_count = 0;
  uint64_t size = 0;
  uint64_t offset = 0;  // from the archive's start
  uint64_t end = 0;     // file position of the records after it
};

// The fixed part of each end record, read from its signature on; a reader
// leaves the cursor after it.
struct EndRecord {
  uint32_t signature = 0;
  uint16_t this_disk = 0;
  uint16_t directory_disk = 0;
  uint16_t entries_on_disk = 0;
  uint16_t entry_count = 0;
  uint32_t directory_size = 0;
  uint32_t directory_offset = 0;
  uint16_t comment_length = 0;
};

// Each call moves the cursor on, so the order of these lines is the record's layout: 4 + 2 + 2 + 2
// + 2 + 4 + 4 + 2 = 22 bytes, after which c->remaining() is whatever follows the record.
EndRecord ReadEndRecord(LittleEndianCursor* c) {
  EndRecord record;
  record.signature = c->U32();
  record.this_disk = c->U16();
  record.directory_disk = c->U16();
  record.entries_on_disk = c->U16();
  record.entry_count = c->U16();
  record.directory_size = c->U32();
  record.directory_offset = c->U32();
  record.comment_length = c->U16();
  return record;
}

// The end record is the last 22 bytes unless the archive has a comment;
// searches back over the longest possible comment for a record whose comment
// reaches exactly to the end of the file.
bool FindEndRecord(int fd, uint64_t file_size, DirectoryLocation* location, std::string* err) {
  if (file_size < zip::kEndRecordSize) {
    *err = "no end of central directory record (not a ZIP archive?)";
    return false;
  }
  const size_t tail_size = static_cast<size_t>(
      std::min<uint64_t>(file_size, zip::kEndRecordSize + zip::kMaxCommentSize));
  std::vector<unsigned char> tail(tail_size);
  if (!PreadExact(fd, tail.data(), tail_size, file_size - tail_size)) {
    *err = "cannot read the end of the file: " + ReadErrorText();
    return false;
  }
  // Starts at the last place a whole record fits and works towards the front; `i-- > 0` tests
  // before it decrements, so the body sees tail_size - 22 first and 0 last. A 22-byte file gives
  // one pass, with i = 0.
  for (size_t i = tail_size - zip::kEndRecordSize + 1; i-- > 0;) {
    LittleEndianCursor c(&tail[i], tail_size - i);
    const EndRecord end = ReadEndRecord(&c);
    // The signature alone could turn up inside a comment. With 30 bytes after the fixed part, the
    // record is accepted when its comment_length is 30, otherwise the search goes on.
    if (end.signature != zip::kEndRecordSignature || end.comment_length != c.remaining()) {
      continue;
    }
    if (end.this_disk != 0 || end.directory_disk != 0) {
      *err = "multi-disk archives are not supported";
      return false;
    }
    location->entries_on_disk = end.entries_on_disk;
    location->entry_count = end.entry_count;
    location->size = end.directory_size;
    location->offset = end.directory_offset;
    location->end = file_size - tail_size + i;
    return true;
  }
  *err = "no end of central directory record (not a ZIP archive?)";
  return false;
}

// Sits directly before the end record and tells where the ZIP64 end record is; its 4 + 4 + 8 + 4
// bytes are read in this order.
struct Zip64EndLocator {
  uint32_t signature = 0;
  uint32_t record_disk = 0;
  uint64_t record_pos = 0;
  uint32_t disk_count = 0;
};

Zip64EndLocator ReadZip64EndLocator(LittleEndianCursor* c) {
  Zip64EndLocator locator;
  locator.signature = c->U32();
  locator.record_disk = c->U32();
  locator.record_pos = c->U64();
  locator.disk_count = c->U32();
  return locator;
}

struct Zip64EndRecord {
  uint32_t signature = 0;
  uint32_t this_disk = 0;
  uint32_t directory_disk = 0;
  uint64_t entries_on_disk = 0;
  uint64_t entry_count = 0;
  uint64_t directory_size = 0;
  uint64_t directory_offset = 0;
};

Zip64EndRecord ReadZip64EndRecord(LittleEndianCursor* c) {
  Zip64EndRecord record;
  record.signature = c->U32();
  c->Skip(8 + 2 + 2);  // size of the rest, version made by, version needed
  record.this_disk = c->U32();
  record.directory_disk = c->U32();
  record.entries_on_disk = c->U64();
  record.entry_count = c->U64();
  record.directory_size = c->U64();
  record.directory_offset = c->U64();
  return record;
}

// When a ZIP64 end locator precedes the end record, replaces the end record's
// values in *location with the ZIP64 ones, the directory then ending at the
// ZIP64 end record. True when there is none.
bool ApplyZip64End(int fd, DirectoryLocation* location, std::string* err) {
  const uint64_t end_pos = location->end;
  if (end_pos < zip::kZip64EndLocatorSize) return true;
  const uint64_t locator_pos = end_pos - zip::kZip64EndLocatorSize;
  unsigned char locator_bytes[zip::kZip64EndLocatorSize];
  if (!PreadExact(fd, locator_bytes, sizeof locator_bytes, locator_pos)) return true;
  LittleEndianCursor locator_cursor(locator_bytes, sizeof locator_bytes);
  const Zip64EndLocator locator = ReadZip64EndLocator(&locator_cursor);
  if (locator.signature != zip::kZip64EndLocatorSignature) return true;
  // The locator gives the record's position in the file; writers that count
  // from the archive's start instead leave it, with no extensible data, right
  // before the locator.
  unsigned char record_bytes[zip::kZip64EndRecordSize];
  Zip64EndRecord record;
  uint64_t record_pos = 0;
  bool found = false;
  // std::min stops the fallback position at 0 when the locator lies too near the file's start; the
  // size test below then rejects it. The signature decides which candidate counts, so a wrong
  // first position falls through to the second.
  for (uint64_t pos : {locator.record_pos,
                       locator_pos - std::min<uint64_t>(locator_pos, zip::kZip64EndRecordSize)}) {
    if (pos <= locator_pos && locator_pos - pos >= sizeof record_bytes &&
        PreadExact(fd, record_bytes, sizeof record_bytes, pos)) {
      LittleEndianCursor record_cursor(record_bytes, sizeof record_bytes);
      record = ReadZip64EndRecord(&record_cursor);
      if (record.signature == zip::kZip64EndRecordSignature) {
        record_pos = pos;
        found = true;
        break;
      }
    }
  }
  if (!found) {
    *err = "no ZIP64 end record where its locator points (installer corrupted?)";
    return false;
  }
  if (locator.record_disk != 0 || locator.disk_count > 1 || record.this_disk != 0 ||
      record.directory_disk != 0) {
    *err = "multi-disk archives are not supported";
    return false;
  }
  // A classic field that is not the marker must agree with the ZIP64 value.
  const uint64_t values[] = {record.entries_on_disk, record.entry_count, record.directory_size,
                             record.directory_offset};
  uint64_t* const fields[] = {&location->entries_on_disk, &location->entry_count, &location->size,
                              &location->offset};
  const uint64_t markers[] = {zip::kZip64CountMarker, zip::kZip64CountMarker, zip::kZip64Marker,
                              zip::kZip64Marker};
  // An end record saying 3 entries passes when the ZIP64 record also says 3 and fails when it says
  // 4; a marker accepts any value. Afterwards the ZIP64 value stands in either case.
  for (size_t i = 0; i < 4; ++i) {
    if (*fields[i] != markers[i] && *fields[i] != values[i]) {
      *err = "ZIP64 end record disagrees with the end record (installer corrupted?)";
      return false;
    }
    *fields[i] = values[i];
  }
  // The directory is followed by the ZIP64 record here, and Load counts back from `end` to find
  // it, so keeping the end record's position would put the directory too late.
  location->end = record_pos;
  return true;
}

// The directory must lie before the records that end it and be large enough
// for its entries' fixed headers.
bool CheckDirectoryLocation(const DirectoryLocation& location, std::string* err) {
  if (location.entries_on_disk != location.entry_count) {
    *err = "multi-disk archives are not supported";
    return false;
  }
  // Compares by subtraction so that huge ZIP64 values cannot wrap around: size <= end is
  // established first, then end - size is the highest offset possible. Load's two subtractions
  // depend on this check.
  if (location.size > location.end || location.offset > location.end - location.size) {
    *err = "central directory (offset " + std::to_string(location.offset) + ", size " +
           std::to_string(location.size) + ") does not fit before the end record at " +
           std::to_string(location.end) + " (installer corrupted?)";
    return false;
  }
  // Bounds the count before ReadCentralDirectory reserves memory for it. At 46 bytes a header, a
  // 100-byte directory holds at most 2 entries.
  if (location.entry_count > location.size / zip::kCentralHeaderSize) {
    *err = "central directory of " + std::to_string(location.size) + " bytes cannot hold " +
           std::to_string(location.entry_count) + " entries (installer corrupted?)";
    return false;
  }
  return true;
}

// Replaces each of the three values whose 32-bit field held the marker with
// its 64-bit value from the ZIP64 extra field, which lists only those, in
// this order. False when a marked value is missing.
bool ReadZip64Extra(LittleEndianCursor extra, uint64_t* uncompressed, uint64_t* compressed,
                    uint64_t* local_offset) {
  // The central header has the compressed size first; this array puts the values in the extra
  // field's order instead.
  uint64_t* const values[] = {uncompressed, compressed, local_offset};
  bool marked = false;
  for (uint64_t* v : values) marked = marked || *v == zip::kZip64Marker;
  if (!marked) return true;
  while (extra.remaining() >= 4) {
    const uint16_t id = extra.U16();
    // The inner U16 runs first and takes the field's length, so Sub starts at its data and leaves
    // `extra` at the next field, whose ID is read if this one doesn't match.
    LittleEndianCursor data = extra.Sub(extra.U16());
    if (!data.ok()) return false;
    if (id != zip::kZip64ExtraId) continue;
    for (uint64_t* v : values) {
      // A value without the marker takes up no room in the field: when just the local offset is
      // marked, the first 8 bytes are that offset.
      if (*v != zip::kZip64Marker) continue;
      *v = data.U64();
      if (!data.ok()) return false;
    }
    return true;
  }
  return false;
}

// One central directory header and the name, extra field and comment after
// it, at the cursor; `index` counts from 0, for messages. Entries lie before
// the central directory, at `directory_offset` from the archive's start.
bool ReadCentralHeader(LittleEndianCursor* directory, uint64_t index, uint64_t directory_offset,
                       ZipEntry* entry, std::string* err) {
  const std::string where = "central directory entry " + std::to_string(index);
  LittleEndianCursor h = directory->Sub(zip::kCentralHeaderSize);
  if (h.U32() != zip::kCentralHeaderSignature || !h.ok()) {
    *err = where + ": bad signature (installer corrupted?)";
    return false;
  }
  ZipEntry e;
  e.version_made_by = h.U16();
  e.version_needed = h.U16();
  e.flags = h.U16();
  e.method = h.U16();
  e.dos_time = h.U16();
  e.dos_date = h.U16();
  e.crc32 = h.U32();
  uint64_t compressed = h.U32();
  uint64_t uncompressed = h.U32();
  const size_t name_length = h.U16();
  e.extra_length = h.U16();
  const size_t comment_length = h.U16();
  const uint16_t disk = h.U16();
  h.Skip(2 + 4);  // internal and external attributes
  uint64_t local_offset = h.U32();

  // Three 16-bit lengths add up to at most 196605, so the sum cannot overflow. Taking them as one
  // piece moves the directory cursor to the next header and lets one check cover name, extra field
  // and comment.
  LittleEndianCursor variable = directory->Sub(name_length + e.extra_length + comment_length);
  if (!variable.ok()) {
    *err = where + ": runs past the central directory (installer corrupted?)";
    return false;
  }
  e.name = std::string(variable.Bytes(name_length));
  const LittleEndianCursor extra = variable.Sub(e.extra_length);

  if (e.name.find('\0') != std::string::npos) {
    *err = where + ": name contains a NUL byte (installer corrupted?)";
    return false;
  }
  const std::string named = "entry '" + e.name + "'";
  if (!ReadZip64Extra(extra, &uncompressed, &compressed, &local_offset)) {
    *err = named + ": ZIP64 extra field missing or too short (installer corrupted?)";
    return false;
  }
  if (disk != 0) {
    *err = named + ": multi-disk archives are not supported";
    return false;
  }
  // The tests run in this order so that neither subtraction wraps. With the directory at 1000 and
  // the local header at 900, 100 bytes remain, 30 go to the header and up to 70 may be data;
  // OpenEntry repeats the check with the real name and extra lengths.
  if (local_offset > directory_offset || directory_offset - local_offset < zip::kLocalHeaderSize ||
      compressed > directory_offset - local_offset - zip::kLocalHeaderSize) {
    *err = named + ": data would lie outside the archive (offset " + std::to_string(local_offset) +
           ", " + std::to_string(compressed) + " bytes) (installer corrupted?)";
    return false;
  }
  e.compressed_size = compressed;
  e.uncompressed_size = uncompressed;
  e.local_header_offset = local_offset;
  *entry = std::move(e);
  return true;
}

}  // namespace

std::optional<ZipReader> ZipReader::Open(const std::string& path, std::string* err) {
  ScopedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    *err = path + ": " + ErrnoText(errno);
    return std::nullopt;
  }
  return OpenFd(std::move(fd), path, err);
}

std::optional<ZipReader> ZipReader::OpenFd(ScopedFd fd, std::string display_name,
                                           std::string* err) {
  ZipReader reader;
  auto file = std::make_shared<ZipFileHandle>();
  file->fd = std::move(fd);
  file->path = std::move(display_name);
  reader.file_ = std::move(file);
  if (!reader.Load(err)) {
    *err = reader.path() + ": " + *err;
    return std::nullopt;
  }
  return reader;
}

const std::string& ZipReader::path() const { return file_->path; }

bool ZipReader::Load(std::string* err) {
  const int fd = file_->fd.get();
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    *err = ErrnoText(errno);
    return false;
  }
  DirectoryLocation location;
  if (!FindEndRecord(fd, static_cast<uint64_t>(st.st_size), &location, err) ||
      !ApplyZip64End(fd, &location, err) || !CheckDirectoryLocation(location, err)) {
    return false;
  }
  // The directory ends where the records begin, which fixes its position, and its stated offset
  // leads back to the archive's start: end 5000, size 400 and offset 1600 give 4600 and 3000, a
  // prefix of 3000 bytes.
  directory_start_ = location.end - location.size;
  archive_start_ = directory_start_ - location.offset;
  return ReadCentralDirectory(location.entry_count, location.size, location.offset, err);
}

bool ZipReader::ReadCentralDirectory(uint64_t entry_count, uint64_t directory_size,
                                     uint64_t directory_offset, std::string* err) {
  // CheckDirectoryLocation has kept directory_size within the bytes before the end records, so
  // this allocation is no larger than the file.
  std::vector<unsigned char> bytes(directory_size);
  if (!PreadExact(file_->fd.get(), bytes.data(), bytes.size(), directory_start_)) {
    *err = "cannot read the central directory: " + ReadErrorText();
    return false;
  }
  entries_.reserve(entry_count);
  by_name_.reserve(entry_count);
  LittleEndianCursor directory(bytes.data(), bytes.size());
  for (uint64_t i = 0; i < entry_count; ++i) {
    ZipEntry entry;
    if (!ReadCentralHeader(&directory, i, directory_offset, &entry, err)) return false;
    // Comes before the move, while entry.name is still intact, and takes the index the entry is
    // about to get. emplace leaves an existing name alone, so the first of two duplicates stays
    // findable. An index also stays right when the reader is moved.
    by_name_.emplace(entry.name, entries_.size());
    entries_.push_back(std::move(entry));
  }
  if (directory.remaining() != 0) {
    *err = "central directory holds " + std::to_string(directory.remaining()) +
           " bytes beyond its " + std::to_string(entry_count) + " entries (installer corrupted?)";
    return false;
  }
  return true;
}

const ZipEntry* ZipReader::Find(const std::string& name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : &entries_[it->second];
}

std::unique_ptr<EntryStream> ZipReader::OpenEntry(const ZipEntry& entry, std::string* err) const {
  if (entry.flags & zip::kFlagEncrypted) {
    *err = entry.name + ": encrypted entries are not supported";
    return nullptr;
  }
  if (entry.method != zip::kMethodStored && entry.method != zip::kMethodDeflated) {
    *err = entry.name + ": unsupported compression method " + std::to_string(entry.method);
    return nullptr;
  }
  if (entry.method == zip::kMethodStored && entry.compressed_size != entry.uncompressed_size) {
    *err = entry.name + ": stored entry with differing sizes (installer corrupted?)";
    return nullptr;
  }
  const uint64_t header_pos = archive_start_ + entry.local_header_offset;
  unsigned char h[zip::kLocalHeaderSize];
  if (!PreadExact(file_->fd.get(), h, sizeof h, header_pos)) {
    *err = entry.name + ": cannot read the local header: " + ReadErrorText();
    return nullptr;
  }
  LittleEndianCursor header(h, sizeof h);
  if (header.U32() != zip::kLocalHeaderSignature) {
    *err = entry.name + ": no local header at archive offset " +
           std::to_string(entry.local_header_offset) + " (installer corrupted?)";
    return nullptr;
  }
  // The central header's copies of version, flags, method, time, CRC and
  // sizes are the ones that count.
  header.Skip(2 + 2 + 2 + 2 + 2 + 4 + 4 + 4);
  // The cursor now stands at byte 26. These lengths come from the local header because its extra
  // field may differ from the central one, and the data starts after the local copy.
  const size_t name_length = header.U16();
  const size_t extra_length = header.U16();
  const uint64_t data_start = header_pos + zip::kLocalHeaderSize + name_length + extra_length;
  if (data_start > directory_start_ || entry.compressed_size > directory_start_ - data_start) {
    *err = entry.name + ": data runs into the central directory (installer corrupted?)";
    return nullptr;
  }
  std::string local_name(name_length, '\0');
  if (!PreadExact(file_->fd.get(), local_name.data(), name_length,
                  header_pos + zip::kLocalHeaderSize)) {
    *err = entry.name + ": cannot read the local header: " + ReadErrorText();
    return nullptr;
  }
  if (local_name != entry.name) {
    *err = entry.name + ": local header names '" + local_name + "' (installer corrupted?)";
    return nullptr;
  }
  // Hands over a share of file_, which keeps the descriptor open after the reader is gone.
  return std::make_unique<EntryStream>(file_, entry, data_start);
}

bool ZipReader::ReadToString(const ZipEntry& entry, size_t max_size, std::string* out,
                             std::string* err) const {
  // Checked before the stream is opened and before *out is sized, so an entry's stated size can't
  // cause an allocation above the limit.
  if (entry.uncompressed_size > max_size) {
    *err = entry.name + ": " + std::to_string(entry.uncompressed_size) +
           " bytes is more than the limit of " + std::to_string(max_size);
    return false;
  }
  std::unique_ptr<EntryStream> stream = OpenEntry(entry, err);
  if (!stream) return false;
  out->assign(static_cast<size_t>(entry.uncompressed_size), '\0');
  size_t filled = 0;
  for (;;) {
    size_t got = 0;
    if (!stream->Read(out->data() + filled, out->size() - filled, &got, err)) return false;
    // A full buffer is not yet the end: the loop then calls Read with a capacity of 0 until
    // at_end() says so, giving the stream its chance to finish its checks. An empty entry takes
    // the same path.
    if (got == 0 && stream->at_end()) break;
    filled += got;
  }
  return true;
}

}  // namespace tarvenix
