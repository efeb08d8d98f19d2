#include "archive/zip_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

// Replaces each of the three values whose 32-bit field held the marker with
// its 64-bit value from the ZIP64 extra field, which lists only those, in
// this order. False when a marked value is missing.
bool ReadZip64Extra(const unsigned char* extra, size_t length, uint64_t* uncompressed,
                    uint64_t* compressed, uint64_t* local_offset) {
  uint64_t* const values[] = {uncompressed, compressed, local_offset};
  bool marked = false;
  for (uint64_t* v : values) marked = marked || *v == zip::kZip64Marker;
  if (!marked) return true;
  size_t pos = 0;
  while (length - pos >= 4) {
    const uint16_t id = zip::LoadU16(extra + pos);
    const size_t size = zip::LoadU16(extra + pos + 2);
    if (length - pos - 4 < size) return false;
    if (id == zip::kZip64ExtraId) {
      const unsigned char* data = extra + pos + 4;
      size_t used = 0;
      for (uint64_t* v : values) {
        if (*v != zip::kZip64Marker) continue;
        if (size - used < 8) return false;
        *v = zip::LoadU64(data + used);
        used += 8;
      }
      return true;
    }
    pos += 4 + size;
  }
  return false;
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

bool ZipReader::LoadZip64End(uint64_t end_pos, uint64_t* entries_on_disk, uint64_t* entry_count,
                             uint64_t* directory_size, uint64_t* directory_offset,
                             uint64_t* directory_end, std::string* err) const {
  const int fd = file_->fd.get();
  if (end_pos < zip::kZip64EndLocatorSize) return true;
  const uint64_t locator_pos = end_pos - zip::kZip64EndLocatorSize;
  unsigned char locator[zip::kZip64EndLocatorSize];
  if (!PreadExact(fd, locator, sizeof locator, locator_pos) ||
      zip::LoadU32(locator) != zip::kZip64EndLocatorSignature) {
    return true;
  }
  // The locator gives the record's position in the file; writers that count
  // from the archive's start instead leave it, with no extensible data, right
  // before the locator.
  unsigned char record[zip::kZip64EndRecordSize];
  uint64_t record_pos = zip::LoadU64(locator + 8);
  bool found = false;
  for (uint64_t pos :
       {record_pos, locator_pos - std::min<uint64_t>(locator_pos, zip::kZip64EndRecordSize)}) {
    if (pos <= locator_pos && locator_pos - pos >= sizeof record &&
        PreadExact(fd, record, sizeof record, pos) &&
        zip::LoadU32(record) == zip::kZip64EndRecordSignature) {
      record_pos = pos;
      found = true;
      break;
    }
  }
  if (!found) {
    *err = "no ZIP64 end record where its locator points (installer corrupted?)";
    return false;
  }
  if (zip::LoadU32(locator + 4) != 0 || zip::LoadU32(locator + 16) > 1 ||
      zip::LoadU32(record + 16) != 0 || zip::LoadU32(record + 20) != 0) {
    *err = "multi-disk archives are not supported";
    return false;
  }
  // A classic field that is not the marker must agree with the ZIP64 value.
  const uint64_t values[] = {zip::LoadU64(record + 24), zip::LoadU64(record + 32),
                             zip::LoadU64(record + 40), zip::LoadU64(record + 48)};
  uint64_t* const fields[] = {entries_on_disk, entry_count, directory_size, directory_offset};
  const uint64_t markers[] = {zip::kZip64CountMarker, zip::kZip64CountMarker, zip::kZip64Marker,
                              zip::kZip64Marker};
  for (size_t i = 0; i < 4; ++i) {
    if (*fields[i] != markers[i] && *fields[i] != values[i]) {
      *err = "ZIP64 end record disagrees with the end record (installer corrupted?)";
      return false;
    }
    *fields[i] = values[i];
  }
  *directory_end = record_pos;
  return true;
}

bool ZipReader::Load(std::string* err) {
  const int fd = file_->fd.get();
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    *err = ErrnoText(errno);
    return false;
  }
  const uint64_t file_size = static_cast<uint64_t>(st.st_size);
  if (file_size < zip::kEndRecordSize) {
    *err = "no end of central directory record (not a ZIP archive?)";
    return false;
  }

  // The end record is the last 22 bytes unless the archive has a comment;
  // search back over the longest possible comment.
  const size_t tail_size = static_cast<size_t>(
      std::min<uint64_t>(file_size, zip::kEndRecordSize + zip::kMaxCommentSize));
  std::vector<unsigned char> tail(tail_size);
  if (!PreadExact(fd, tail.data(), tail_size, file_size - tail_size)) {
    *err = "cannot read the end of the file: " + ReadErrorText();
    return false;
  }
  size_t found = tail_size;
  for (size_t i = tail_size - zip::kEndRecordSize + 1; i-- > 0;) {
    if (zip::LoadU32(&tail[i]) == zip::kEndRecordSignature &&
        zip::LoadU16(&tail[i + 20]) == tail_size - i - zip::kEndRecordSize) {
      found = i;
      break;
    }
  }
  if (found == tail_size) {
    *err = "no end of central directory record (not a ZIP archive?)";
    return false;
  }
  const unsigned char* end = &tail[found];
  const uint64_t end_pos = file_size - tail_size + found;
  const uint16_t this_disk = zip::LoadU16(end + 4);
  const uint16_t directory_disk = zip::LoadU16(end + 6);
  uint64_t entries_on_disk = zip::LoadU16(end + 8);
  uint64_t entry_count = zip::LoadU16(end + 10);
  uint64_t directory_size = zip::LoadU32(end + 12);
  uint64_t directory_offset = zip::LoadU32(end + 16);
  if (this_disk != 0 || directory_disk != 0) {
    *err = "multi-disk archives are not supported";
    return false;
  }
  // The central directory ends where the records after it begin.
  uint64_t directory_end = end_pos;
  if (!LoadZip64End(end_pos, &entries_on_disk, &entry_count, &directory_size, &directory_offset,
                    &directory_end, err)) {
    return false;
  }
  if (entries_on_disk != entry_count) {
    *err = "multi-disk archives are not supported";
    return false;
  }
  if (directory_size > directory_end || directory_offset > directory_end - directory_size) {
    *err = "central directory (offset " + std::to_string(directory_offset) + ", size " +
           std::to_string(directory_size) + ") does not fit before the end record at " +
           std::to_string(directory_end) + " (installer corrupted?)";
    return false;
  }
  archive_start_ = directory_end - directory_size - directory_offset;
  directory_start_ = directory_end - directory_size;
  if (entry_count > directory_size / zip::kCentralHeaderSize) {
    *err = "central directory of " + std::to_string(directory_size) + " bytes cannot hold " +
           std::to_string(entry_count) + " entries (installer corrupted?)";
    return false;
  }

  std::vector<unsigned char> directory(directory_size);
  if (!PreadExact(fd, directory.data(), directory.size(), directory_start_)) {
    *err = "cannot read the central directory: " + ReadErrorText();
    return false;
  }
  entries_.reserve(entry_count);
  by_name_.reserve(entry_count);
  size_t pos = 0;
  for (uint64_t i = 0; i < entry_count; ++i) {
    const std::string where = "central directory entry " + std::to_string(i);
    if (directory.size() - pos < zip::kCentralHeaderSize ||
        zip::LoadU32(&directory[pos]) != zip::kCentralHeaderSignature) {
      *err = where + ": bad signature (installer corrupted?)";
      return false;
    }
    const unsigned char* h = &directory[pos];
    ZipEntry e;
    e.version_made_by = zip::LoadU16(h + 4);
    e.version_needed = zip::LoadU16(h + 6);
    e.flags = zip::LoadU16(h + 8);
    e.method = zip::LoadU16(h + 10);
    e.dos_time = zip::LoadU16(h + 12);
    e.dos_date = zip::LoadU16(h + 14);
    e.crc32 = zip::LoadU32(h + 16);
    uint64_t compressed = zip::LoadU32(h + 20);
    uint64_t uncompressed = zip::LoadU32(h + 24);
    const size_t name_length = zip::LoadU16(h + 28);
    e.extra_length = zip::LoadU16(h + 30);
    const size_t comment_length = zip::LoadU16(h + 32);
    const uint16_t disk = zip::LoadU16(h + 34);
    uint64_t local_offset = zip::LoadU32(h + 42);
    const size_t record_size =
        zip::kCentralHeaderSize + name_length + e.extra_length + comment_length;
    if (directory.size() - pos < record_size) {
      *err = where + ": runs past the central directory (installer corrupted?)";
      return false;
    }
    e.name.assign(reinterpret_cast<const char*>(h + zip::kCentralHeaderSize), name_length);
    pos += record_size;

    if (e.name.find('\0') != std::string::npos) {
      *err = where + ": name contains a NUL byte (installer corrupted?)";
      return false;
    }
    const std::string named = "entry '" + e.name + "'";
    if (!ReadZip64Extra(h + zip::kCentralHeaderSize + name_length, e.extra_length, &uncompressed,
                        &compressed, &local_offset)) {
      *err = named + ": ZIP64 extra field missing or too short (installer corrupted?)";
      return false;
    }
    if (disk != 0) {
      *err = named + ": multi-disk archives are not supported";
      return false;
    }
    // Entries lie before the central directory: header, then data.
    if (local_offset > directory_offset ||
        directory_offset - local_offset < zip::kLocalHeaderSize ||
        compressed > directory_offset - local_offset - zip::kLocalHeaderSize) {
      *err = named + ": data would lie outside the archive (offset " +
             std::to_string(local_offset) + ", " + std::to_string(compressed) +
             " bytes) (installer corrupted?)";
      return false;
    }
    e.compressed_size = compressed;
    e.uncompressed_size = uncompressed;
    e.local_header_offset = local_offset;
    by_name_.emplace(e.name, entries_.size());
    entries_.push_back(std::move(e));
  }
  if (pos != directory.size()) {
    *err = "central directory holds " + std::to_string(directory.size() - pos) +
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
  if (zip::LoadU32(h) != zip::kLocalHeaderSignature) {
    *err = entry.name + ": no local header at archive offset " +
           std::to_string(entry.local_header_offset) + " (installer corrupted?)";
    return nullptr;
  }
  const size_t name_length = zip::LoadU16(h + 26);
  const size_t extra_length = zip::LoadU16(h + 28);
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
  return std::make_unique<EntryStream>(file_, entry, data_start);
}

bool ZipReader::ReadToString(const ZipEntry& entry, size_t max_size, std::string* out,
                             std::string* err) const {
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
    if (got == 0 && stream->at_end()) break;
    filled += got;
  }
  return true;
}

}  // namespace tarvenix
