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
  const uint16_t entries_on_disk = zip::LoadU16(end + 8);
  const uint16_t entry_count = zip::LoadU16(end + 10);
  const uint32_t directory_size = zip::LoadU32(end + 12);
  const uint32_t directory_offset = zip::LoadU32(end + 16);

  if (end_pos >= zip::kZip64EndLocatorSize) {
    unsigned char sig[4];
    if (PreadExact(fd, sig, 4, end_pos - zip::kZip64EndLocatorSize) &&
        zip::LoadU32(sig) == zip::kZip64EndLocatorSignature) {
      *err = "ZIP64 archives are not supported";
      return false;
    }
  }
  if (directory_size == zip::kZip64Marker || directory_offset == zip::kZip64Marker) {
    *err = "ZIP64 archives are not supported";
    return false;
  }
  if (this_disk != 0 || directory_disk != 0 || entries_on_disk != entry_count) {
    *err = "multi-disk archives are not supported";
    return false;
  }
  if (static_cast<uint64_t>(directory_size) + directory_offset > end_pos) {
    *err = "central directory (offset " + std::to_string(directory_offset) + ", size " +
           std::to_string(directory_size) + ") does not fit before the end record at " +
           std::to_string(end_pos) + " (installer corrupted?)";
    return false;
  }
  archive_start_ = end_pos - directory_size - directory_offset;
  directory_start_ = end_pos - directory_size;
  if (static_cast<uint64_t>(entry_count) * zip::kCentralHeaderSize > directory_size) {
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
  for (uint32_t i = 0; i < entry_count; ++i) {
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
    const uint32_t compressed = zip::LoadU32(h + 20);
    const uint32_t uncompressed = zip::LoadU32(h + 24);
    const size_t name_length = zip::LoadU16(h + 28);
    e.extra_length = zip::LoadU16(h + 30);
    const size_t comment_length = zip::LoadU16(h + 32);
    const uint16_t disk = zip::LoadU16(h + 34);
    const uint32_t local_offset = zip::LoadU32(h + 42);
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
    if (compressed == zip::kZip64Marker || uncompressed == zip::kZip64Marker ||
        local_offset == zip::kZip64Marker) {
      *err = named + ": ZIP64 entries are not supported";
      return false;
    }
    if (disk != 0) {
      *err = named + ": multi-disk archives are not supported";
      return false;
    }
    // Entries lie before the central directory: header, then data.
    if (static_cast<uint64_t>(local_offset) + zip::kLocalHeaderSize > directory_offset ||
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
