// Opens arbitrary bytes as an archive behind a prefix, lists it and streams
// every entry to its end, as the installer does with its own file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zip_reader.h"
#include "common/scoped_fd.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tarvenix::ScopedFd fd = tarvenix::fuzz::MemoryFile(
      "zip_reader_fuzzer", std::string_view(reinterpret_cast<const char*>(data), size));
  if (!fd.valid()) return 0;
  std::string err;
  auto reader = tarvenix::ZipReader::OpenFd(std::move(fd), "fuzz-input", &err);
  if (!reader) return 0;

  // Entries may overlap, so one small input can name the same compressed
  // bytes many times over; a budget keeps each run short.
  uint64_t budget = 64u << 20;
  std::vector<char> buf(64 << 10);
  for (const tarvenix::ZipEntry& entry : reader->entries()) {
    if (reader->Find(entry.name) == nullptr) __builtin_trap();
    auto stream = reader->OpenEntry(entry, &err);
    if (!stream) continue;
    for (;;) {
      size_t got = 0;
      if (!stream->Read(buf.data(), buf.size(), &got, &err) || got == 0) break;
      if (got > budget) return 0;
      budget -= got;
    }
    if (stream->position() > entry.uncompressed_size) __builtin_trap();
    std::string small;
    reader->ReadToString(entry, 4096, &small, &err);
  }
  return 0;
}
