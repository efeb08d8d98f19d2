#include "archive/zip_writer.h"

#include <zlib.h>

#include <cerrno>

#include "archive/zip_format.h"
#include "common/file_util.h"

namespace tarvenix {
namespace {

constexpr uint16_t kVersion = 20;
constexpr uint16_t kFlags = zip::kFlagDataDescriptor | zip::kFlagUtf8;
constexpr size_t kFlushThreshold = 1 << 20;
// Without ZIP64 a 32-bit field must stay below the value that means "see ZIP64".
constexpr uint64_t kZip32Limit = zip::kZip64Marker;
constexpr size_t kMaxEntries = 0xffff;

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

}  // namespace

ZipWriter::ZipWriter(int fd, std::string display_name, int level)
    : fd_(fd), display_name_(std::move(display_name)), level_(level) {}

ZipWriter::~ZipWriter() = default;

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

bool ZipWriter::Flush(std::string* err) {
  if (buffer_.empty()) return true;
  if (!WriteAll(fd_, buffer_.data(), buffer_.size())) {
    return Fail(display_name_ + ": write failed: " + ErrnoText(errno), err);
  }
  offset_ += buffer_.size();
  buffer_.clear();
  return true;
}

bool ZipWriter::StartEntry(const std::string& name, int64_t mtime, bool directory,
                           std::string* err) {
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
  if (records_.size() >= kMaxEntries) {
    return Fail(display_name_ + ": more than 65535 entries need ZIP64, which is not supported",
                err);
  }
  if (!names_.insert(name).second) {
    return Fail(display_name_ + ": duplicate entry name: " + name, err);
  }

  Record rec;
  rec.name = name;
  rec.local_header_offset = size();
  if (rec.local_header_offset >= kZip32Limit) {
    return Fail(display_name_ + ": archive reaches 4 GiB; ZIP64 is not supported", err);
  }
  zip::DosDateTime dos = zip::ToDosDateTime(mtime);
  rec.dos_time = dos.time;
  rec.dos_date = dos.date;
  rec.jar_marker = records_.empty() && name == "META-INF/";

  std::string header;
  header.reserve(zip::kLocalHeaderSize + name.size() + 4);
  PutU32(&header, zip::kLocalHeaderSignature);
  PutU16(&header, kVersion);
  PutU16(&header, kFlags);
  PutU16(&header, zip::kMethodDeflated);
  PutU16(&header, rec.dos_time);
  PutU16(&header, rec.dos_date);
  PutU32(&header, 0);  // CRC and sizes follow in the data descriptor
  PutU32(&header, 0);
  PutU32(&header, 0);
  PutU16(&header, static_cast<uint16_t>(name.size()));
  PutU16(&header, rec.jar_marker ? 4 : 0);
  header += name;
  if (rec.jar_marker) {
    PutU16(&header, zip::kJarMarkerHeaderId);
    PutU16(&header, 0);
  }
  records_.push_back(std::move(rec));
  in_entry_ = true;
  entry_written_ = 0;
  return Write(header, err);
}

bool ZipWriter::EndEntry(uint32_t crc, uint64_t compressed_size, uint64_t size, std::string* err) {
  Record& rec = records_.back();
  if (compressed_size >= kZip32Limit || size >= kZip32Limit) {
    return Fail(display_name_ + ": " + rec.name + ": entry reaches 4 GiB; ZIP64 is not supported",
                err);
  }
  rec.crc = crc;
  rec.compressed_size = compressed_size;
  rec.uncompressed_size = size;
  std::string descriptor;
  PutU32(&descriptor, zip::kDataDescriptorSignature);
  PutU32(&descriptor, crc);
  PutU32(&descriptor, static_cast<uint32_t>(compressed_size));
  PutU32(&descriptor, static_cast<uint32_t>(size));
  in_entry_ = false;
  return Write(descriptor, err);
}

bool ZipWriter::AddDirectory(const std::string& name, int64_t mtime, std::string* err) {
  if (!StartEntry(name, mtime, /*directory=*/true, err)) return false;
  if (!Write(zip::kEmptyDeflateStream, err)) return false;
  return EndEntry(0, zip::kEmptyDeflateStream.size(), 0, err);
}

bool ZipWriter::AddFile(const std::string& name, int64_t mtime, const ByteSource& source,
                        std::string* err) {
  if (!StartEntry(name, mtime, /*directory=*/false, err)) return false;
  ByteSink sink = [this](std::string_view data, std::string* e) {
    return AppendPrecompressed(data, e);
  };
  DeflateResult result;
  if (!DeflateStream(source, sink, level_, &result, err)) return Fail(*err, err);
  return EndPrecompressed(result.crc32, result.uncompressed_size, err);
}

bool ZipWriter::AddBytes(const std::string& name, int64_t mtime, std::string_view data,
                         std::string* err) {
  return AddFile(name, mtime, MemorySource(data), err);
}

bool ZipWriter::AddFileParallel(const std::string& name, int64_t mtime, const ByteSource& source,
                                const ParallelDeflateOptions& options, std::string* err) {
  if (!StartEntry(name, mtime, /*directory=*/false, err)) return false;
  ByteSink sink = [this](std::string_view data, std::string* e) {
    return AppendPrecompressed(data, e);
  };
  DeflateResult result;
  if (!DeflateParallel(source, sink, options, &result, err)) return Fail(*err, err);
  return EndPrecompressed(result.crc32, result.uncompressed_size, err);
}

bool ZipWriter::AddPrecompressed(const std::string& name, int64_t mtime, uint32_t crc,
                                 uint64_t size, std::string_view deflated, std::string* err) {
  return BeginPrecompressed(name, mtime, err) && AppendPrecompressed(deflated, err) &&
         EndPrecompressed(crc, size, err);
}

bool ZipWriter::BeginPrecompressed(const std::string& name, int64_t mtime, std::string* err) {
  return StartEntry(name, mtime, /*directory=*/false, err);
}

bool ZipWriter::AppendPrecompressed(std::string_view deflated_part, std::string* err) {
  if (!Usable(err)) return false;
  if (!in_entry_) return Fail(display_name_ + ": no entry is open", err);
  entry_written_ += deflated_part.size();
  if (entry_written_ >= kZip32Limit) {
    return Fail(display_name_ + ": " + records_.back().name +
                    ": entry reaches 4 GiB; ZIP64 is not supported",
                err);
  }
  if (deflated_part.size() >= kFlushThreshold) {
    // Large parts go straight out instead of through the buffer.
    if (!Flush(err)) return false;
    if (!WriteAll(fd_, deflated_part.data(), deflated_part.size())) {
      return Fail(display_name_ + ": write failed: " + ErrnoText(errno), err);
    }
    offset_ += deflated_part.size();
    return true;
  }
  return Write(deflated_part, err);
}

bool ZipWriter::EndPrecompressed(uint32_t crc, uint64_t size, std::string* err) {
  if (!Usable(err)) return false;
  if (!in_entry_) return Fail(display_name_ + ": no entry is open", err);
  if (entry_written_ == 0) {
    return Fail(display_name_ + ": " + records_.back().name + ": no deflate data", err);
  }
  return EndEntry(crc, entry_written_, size, err);
}

bool ZipWriter::Finish(std::string* err) {
  if (!Usable(err)) return false;
  if (in_entry_) return Fail(display_name_ + ": an entry is still open", err);
  uint64_t directory_offset = size();
  if (directory_offset >= kZip32Limit) {
    return Fail(display_name_ + ": archive reaches 4 GiB; ZIP64 is not supported", err);
  }
  for (const Record& rec : records_) {
    std::string h;
    h.reserve(zip::kCentralHeaderSize + rec.name.size() + 4);
    PutU32(&h, zip::kCentralHeaderSignature);
    PutU16(&h, kVersion);  // made by: MS-DOS file attributes, ZIP 2.0
    PutU16(&h, kVersion);
    PutU16(&h, kFlags);
    PutU16(&h, zip::kMethodDeflated);
    PutU16(&h, rec.dos_time);
    PutU16(&h, rec.dos_date);
    PutU32(&h, rec.crc);
    PutU32(&h, static_cast<uint32_t>(rec.compressed_size));
    PutU32(&h, static_cast<uint32_t>(rec.uncompressed_size));
    PutU16(&h, static_cast<uint16_t>(rec.name.size()));
    PutU16(&h, rec.jar_marker ? 4 : 0);
    PutU16(&h, 0);  // comment length
    PutU16(&h, 0);  // disk number
    PutU16(&h, 0);  // internal attributes
    PutU32(&h, 0);  // external attributes
    PutU32(&h, static_cast<uint32_t>(rec.local_header_offset));
    h += rec.name;
    if (rec.jar_marker) {
      PutU16(&h, zip::kJarMarkerHeaderId);
      PutU16(&h, 0);
    }
    if (!Write(h, err)) return false;
  }
  uint64_t directory_size = size() - directory_offset;
  if (size() >= kZip32Limit) {
    return Fail(display_name_ + ": archive reaches 4 GiB; ZIP64 is not supported", err);
  }
  std::string end;
  PutU32(&end, zip::kEndRecordSignature);
  PutU16(&end, 0);
  PutU16(&end, 0);
  PutU16(&end, static_cast<uint16_t>(records_.size()));
  PutU16(&end, static_cast<uint16_t>(records_.size()));
  PutU32(&end, static_cast<uint32_t>(directory_size));
  PutU32(&end, static_cast<uint32_t>(directory_offset));
  PutU16(&end, 0);
  if (!Write(end, err) || !Flush(err)) return false;
  finished_ = true;
  return true;
}

}  // namespace tarvenix
