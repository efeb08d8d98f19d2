/*
 * Builds ZIP archives of uncompressed entries in memory, and copies an existing archive to a sink
 * with one more entry that brings it to an exact size. Both paths share the same record writers,
 * which append little-endian fields to a string. The growing path finds and checks the old end
 * record, works out the data size and CRC, and then sends old entries, new header, data and
 * rebuilt directory in file order. Every refusal comes before the first byte goes to the sink, so
 * a failed call leaves it untouched.
 */
#include "examples/tarvenix/stored_zip.h"

#include <zlib.h>

#include <algorithm>

namespace tarvenix {
namespace {

constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kEndSig = 0x06054b50;
constexpr size_t kLocalSize = 30;
constexpr size_t kCentralSize = 46;
constexpr size_t kEndSize = 22;
// 2024-03-15 12:00:00 in MS-DOS form.
constexpr uint16_t kDosTime = 12 << 11;
constexpr uint16_t kDosDate = ((2024 - 1980) << 9) | (3 << 5) | 15;

void Put16(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v & 0xff));
  out->push_back(static_cast<char>((v >> 8) & 0xff));
}
void Put32(std::string* out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}
uint32_t Get16(std::string_view s, size_t at) {
  // Going through unsigned char keeps bytes of 0x80 and above from sign-extending into the upper
  // bits. Callers must already have made sure that the field lies inside `s`.
  return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8;
}
uint32_t Get32(std::string_view s, size_t at) { return Get16(s, at) | Get16(s, at + 2) << 16; }

void LocalHeader(std::string* out, std::string_view name, uint32_t crc, uint32_t size) {
  Put32(out, kLocalSig);
  Put16(out, 10);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, kDosTime);
  Put16(out, kDosDate);
  // With flags 0 no descriptor follows the data, so the CRC must be known before the data is
  // written. The two sizes are equal because stored data is not compressed.
  Put32(out, crc);
  Put32(out, size);
  Put32(out, size);
  Put16(out, static_cast<uint32_t>(name.size()));
  Put16(out, 0);
  out->append(name);
}

void CentralEntry(std::string* out, std::string_view name, uint32_t crc, uint32_t size,
                  uint32_t local_offset) {
  Put32(out, kCentralSig);
  Put16(out, (3 << 8) | 20);
  Put16(out, 10);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, kDosTime);
  Put16(out, kDosDate);
  Put32(out, crc);
  Put32(out, size);
  Put32(out, size);
  Put16(out, static_cast<uint32_t>(name.size()));
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, 0);
  Put32(out, 0100644u << 16);
  Put32(out, local_offset);
  out->append(name);
}

void EndRecord(std::string* out, uint32_t entries, uint32_t dir_size, uint32_t dir_offset,
               std::string_view comment) {
  Put32(out, kEndSig);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, entries);
  Put16(out, entries);
  Put32(out, dir_size);
  Put32(out, dir_offset);
  Put16(out, static_cast<uint32_t>(comment.size()));
  out->append(comment);
}

uint32_t Crc(std::string_view data) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

}  // namespace

std::string MakeStoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out, dir;
  for (const auto& [name, data] : entries) {
    uint32_t crc = Crc(data);
    // The directory entry is made first, while out.size() is still the offset at which this
    // entry's local header will start.
    CentralEntry(&dir, name, crc, static_cast<uint32_t>(data.size()),
                 static_cast<uint32_t>(out.size()));
    LocalHeader(&out, name, crc, static_cast<uint32_t>(data.size()));
    out.append(data);
  }
  uint32_t dir_offset = static_cast<uint32_t>(out.size());
  out.append(dir);
  EndRecord(&out, static_cast<uint32_t>(entries.size()), static_cast<uint32_t>(dir.size()),
            dir_offset, "");
  return out;
}

// The name is stored twice, in the local header and in the directory; the end record is not
// counted because an archive already has one. For "f" this gives 30 + 46 + 2 = 78.
uint64_t StoredEntryOverhead(std::string_view name) {
  return kLocalSize + kCentralSize + 2 * name.size();
}

bool WritePaddedZip(std::string_view zip, std::string_view label, std::string_view name,
                    uint64_t target_size, RandomSource* rng, ByteSink* sink, std::string* err) {
  // The end record is the last one in the file whose comment reaches exactly to the end.
  size_t end = std::string_view::npos;
  if (zip.size() >= kEndSize) {
    // A comment is at most 65535 bytes long, which limits how far back the end record can start.
    // `at` begins one too high because the condition lowers it before use; this also lets the scan
    // reach 0 without unsigned wraparound.
    size_t lowest = zip.size() - kEndSize - std::min<size_t>(zip.size() - kEndSize, 0xffff);
    for (size_t at = zip.size() - kEndSize + 1; at-- > lowest;) {
      if (Get32(zip, at) == kEndSig && at + kEndSize + Get16(zip, at + 20) == zip.size()) {
        end = at;
        break;
      }
    }
  }
  if (end == std::string_view::npos) {
    *err = std::string(label) + ": no ZIP end record";
    return false;
  }
  uint32_t disk = Get16(zip, end + 4), dir_disk = Get16(zip, end + 6);
  uint32_t on_disk = Get16(zip, end + 8), entries = Get16(zip, end + 10);
  uint32_t dir_size = Get32(zip, end + 12), dir_offset = Get32(zip, end + 16);
  if (disk != 0 || dir_disk != 0 || on_disk != entries) {
    *err = std::string(label) + ": multi-disk ZIP archives are not supported";
    return false;
  }
  if (entries == 0xffff || dir_size == 0xffffffff || dir_offset == 0xffffffff) {
    *err = std::string(label) + ": ZIP64 archives are not supported";
    return false;
  }
  // One more entry would make the count 0xffff, the value that the check above takes as the ZIP64
  // marker.
  if (entries == 0xfffe) {
    *err = std::string(label) + ": too many entries to add one";
    return false;
  }
  // The new entry goes where the central directory now starts, so the directory must
  // end exactly at the end record and all offsets must count from the file's start.
  if (uint64_t{dir_offset} + dir_size != end ||
      (entries > 0 && (dir_size < 4 || Get32(zip, dir_offset) != kCentralSig)) ||
      (dir_offset > 0 && Get32(zip, 0) != kLocalSig)) {
    *err = std::string(label) + ": ZIP central directory is not where the end record says";
    return false;
  }
  uint64_t overhead = zip.size() + StoredEntryOverhead(name);
  if (target_size < overhead) {
    *err = std::string(label) + ": cannot grow a " + std::to_string(zip.size()) +
           "-byte archive to " + std::to_string(target_size) + " bytes";
    return false;
  }
  uint64_t data_size = target_size - overhead;
  if (target_size > 0xffffffffULL) {
    *err =
        std::string(label) + ": " + std::to_string(target_size) + " bytes would need ZIP64 records";
    return false;
  }

  // Two passes over the same pseudo-random sequence: the CRC goes in the local header,
  // ahead of the data, and the data is too large to keep.
  RandomSource replay = *rng;
  uint32_t crc = 0;
  {
    // The chunk size of 262144 is a multiple of 8, so only the last Fill can drop part of a draw,
    // and the bytes match those of one Fill over the whole length. AppendRandom must draw the same
    // bytes from *rng, or the CRC will not match.
    std::string chunk(std::min<uint64_t>(data_size, 1 << 18), '\0');
    for (uint64_t left = data_size; left > 0;) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
      replay.Fill(chunk.data(), n);
      crc = static_cast<uint32_t>(
          crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(n)));
      left -= n;
    }
  }
  sink->Append(zip.substr(0, dir_offset));
  std::string header;
  LocalHeader(&header, name, crc, static_cast<uint32_t>(data_size));
  sink->Append(header);
  sink->AppendRandom(data_size, rng);
  // Old entries keep their place, so their directory records are copied unchanged; the new local
  // header starts where the old directory did.
  std::string tail(zip.substr(dir_offset, dir_size));
  uint32_t new_offset = static_cast<uint32_t>(dir_offset + header.size() + data_size);
  CentralEntry(&tail, name, crc, static_cast<uint32_t>(data_size), dir_offset);
  EndRecord(&tail, entries + 1, static_cast<uint32_t>(tail.size()), new_offset,
            zip.substr(end + kEndSize));
  sink->Append(tail);
  return true;
}

}  // namespace tarvenix
