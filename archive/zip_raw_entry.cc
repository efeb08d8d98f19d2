/*
 * Copies entries from one ZIP archive to another, passing deflated data through without inflating
 * it. CopyZipEntry picks the route: directories go straight to the writer, unencrypted deflated
 * entries run through ZipRawEntryReader::Read between the writer's BeginPrecompressed and
 * EndPrecompressed, and the rest is opened by the archive's OpenEntry and handed to AddFile. The
 * raw reader takes the archive's start from its ZipReader, so both arguments must belong to one
 * archive.
 */
#include "archive/zip_raw_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "archive/zip_format.h"
#include "common/file_util.h"

namespace tarvenix {
namespace {

constexpr size_t kRawBlockSize = 256 << 10;

bool PreadAll(int fd, void* buf, size_t n, uint64_t offset) {
  auto* p = static_cast<char*>(buf);
  while (n > 0) {
    ssize_t r = ::pread(fd, p, n, static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
    offset += static_cast<uint64_t>(r);
  }
  return true;
}

}  // namespace

std::optional<ZipRawEntryReader> ZipRawEntryReader::Open(const ZipReader& archive,
                                                         std::string* err) {
  ScopedFd fd(::open(archive.path().c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
    *err = archive.path() + ": " + ErrnoText(errno);
    return std::nullopt;
  }
  return ZipRawEntryReader(std::move(fd), archive.archive_start(),
                           static_cast<uint64_t>(st.st_size));
}

bool ZipRawEntryReader::Read(const ZipEntry& entry, const ByteSink& sink, std::string* err) const {
  const uint64_t header_pos = archive_start_ + entry.local_header_offset;
  unsigned char h[zip::kLocalHeaderSize];
  if (header_pos + sizeof h > file_size_ || !PreadAll(fd_.get(), h, sizeof h, header_pos) ||
      zip::LoadU32(h) != zip::kLocalHeaderSignature) {
    *err = entry.name + ": no local header at archive offset " +
           std::to_string(entry.local_header_offset) + " (archive corrupted?)";
    return false;
  }
  const size_t name_length = zip::LoadU16(h + 26);
  const size_t extra_length = zip::LoadU16(h + 28);
  std::string local_name(name_length, '\0');
  const uint64_t data_start = header_pos + sizeof h + name_length + extra_length;
  // The first test keeps the subtraction in the second from wrapping: with a 1000-byte file and
  // data_start 900, up to 100 compressed bytes pass. The name is read last, once its range is
  // known to lie in the file.
  if (data_start > file_size_ || entry.compressed_size > file_size_ - data_start ||
      !PreadAll(fd_.get(), local_name.data(), name_length, header_pos + sizeof h) ||
      local_name != entry.name) {
    *err = entry.name + ": local header or data do not match the central directory " +
           "(archive corrupted?)";
    return false;
  }
  // At least one byte and at most 256 KiB: 300000 compressed bytes go out as 262144 and 37856. An
  // empty entry never enters the loop, so the sink isn't called and Read succeeds.
  std::vector<char> buf(static_cast<size_t>(
      std::min<uint64_t>(kRawBlockSize, std::max<uint64_t>(entry.compressed_size, 1))));
  uint64_t left = entry.compressed_size;
  uint64_t offset = data_start;
  while (left > 0) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(left, buf.size()));
    if (!PreadAll(fd_.get(), buf.data(), n, offset)) {
      *err = entry.name + ": read error: " + ErrnoText(errno);
      return false;
    }
    if (!sink(std::string_view(buf.data(), n), err)) return false;
    left -= n;
    offset += n;
  }
  return true;
}

bool CopyZipEntry(const ZipReader& archive, const ZipRawEntryReader& raw, const ZipEntry& entry,
                  const std::string& name, ZipWriter* writer, std::string* err) {
  const int64_t mtime = zip::FromDosDateTime({entry.dos_time, entry.dos_date});
  if (entry.is_directory()) return writer->AddDirectory(name, mtime, err);
  // An encrypted deflated entry fails this test and falls through to OpenEntry, which refuses it
  // with an error.
  if (entry.method == zip::kMethodDeflated && !(entry.flags & zip::kFlagEncrypted)) {
    if (!writer->BeginPrecompressed(name, mtime, err,
                                    std::max(entry.compressed_size, entry.uncompressed_size))) {
      return false;
    }
    ByteSink sink = [writer](std::string_view part, std::string* e) {
      return writer->AppendPrecompressed(part, e);
    };
    // The CRC and size are handed over last, after all parts have been appended; a failed read
    // skips that step.
    return raw.Read(entry, sink, err) &&
           writer->EndPrecompressed(entry.crc32, entry.uncompressed_size, err);
  }
  std::unique_ptr<EntryStream> stream = archive.OpenEntry(entry, err);
  if (!stream) return false;
  // Borrows `stream`, which therefore has to live until AddFile returns.
  ByteSource source = [&stream](char* buf, size_t capacity, size_t* got, std::string* e) {
    return stream->Read(buf, capacity, got, e);
  };
  return writer->AddFile(name, mtime, source, err, entry.uncompressed_size);
}

}  // namespace tarvenix
