// Throughput of the ZIP layer beside plain zlib on the same bytes:
//  - reading: an entry streamed through EntryStream (pread, inflate, CRC-32,
//    size checks) against zlib inflating the same deflate stream from memory;
//  - writing: ZipWriter deflating an entry at level 6 against zlib's deflate
//    at level 6 into memory, and the parallel deflater on every core.
// The data is half text, half noise, like the payload (databases and plug-in
// archives).
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "archive/deflate_parallel.h"
#include "archive/pack_stream_reader.h"
#include "archive/resources.h"
#include "archive/zip_reader.h"
#include "archive/zip_writer.h"
#include "common/file_util.h"
#include "common/scoped_fd.h"

namespace tarvenix {
namespace {

// Times reads and writes of one archive entry against bare zlib calls, with every benchmark
// drawing on the same lazily built fixture. The fixture generates the data, stores it as the sole
// entry of a temporary archive, and deflates it once more into memory. Read benchmarks consume the
// archive or the in-memory stream; write benchmarks compress the plain data again on each
// iteration. All of them report throughput in uncompressed bytes, so their rates compare directly.
constexpr size_t kDataSize = 48 << 20;
constexpr size_t kOutBuffer = 256 << 10;

std::string MakeData() {
  static const char* kWords[] = {"microcontroller ",
                                 "pin ",
                                 "clock ",
                                 "configuration ",
                                 "peripheral ",
                                 "GPIO\n",
                                 "<mcu name=\"",
                                 "\"/>\n",
                                 "interrupt ",
                                 "the ",
                                 "of ",
                                 "UART\n",
                                 "DMA ",
                                 "0x4000 "};
  std::string out;
  out.reserve(kDataSize);
  // The fixed seed makes each run measure identical bytes; the unsigned arithmetic simply wraps at
  // 32 bits.
  uint32_t x = 12345;
  while (out.size() < kDataSize) {
    x = x * 1664525u + 1013904223u;
    // Bits 16 and up of the size number the 64 KiB blocks: even blocks get words, odd ones noise.
    // At size 70,000 the block is 1, so noise is appended. A word may run a few bytes over the
    // boundary.
    if ((out.size() >> 16) % 2 == 0) {
      // The modulus must equal the number of words in kWords.
      out += kWords[(x >> 16) % 14];
    } else {
      for (int i = 0; i < 4; ++i) out += static_cast<char>(x >> (8 * i));
    }
  }
  // Noise is appended four bytes at a time, so the loop can end slightly past the target; the cut
  // makes the length exact.
  out.resize(kDataSize);
  return out;
}

// The data, its level-6 deflate stream, and an archive holding it behind a
// prefix, made once.
struct Fixture {
  std::string data;
  std::string deflated;
  std::string path;
  std::optional<ZipReader> reader;

  Fixture() {
    data = MakeData();
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/zip_stream_bench.XXXXXX";
    // mkstemp replaces the X's in path itself, so path names the real file from here on.
    ScopedFd fd(::mkstemp(path.data()));
    std::string err;
    WriteAll(fd.get(), "launcher prefix", 15);
    ZipWriter writer(fd.get(), path);
    if (!writer.AddBytes("resources/packs/pack-Core", 0, data, &err) || !writer.Finish(&err)) {
      std::fprintf(stderr, "%s\n", err.c_str());
      std::exit(1);
    }
    // Opening has to wait for Finish, which completes the archive.
    reader = ZipReader::Open(path, &err);
    if (!reader) {
      std::fprintf(stderr, "%s\n", err.c_str());
      std::exit(1);
    }
    // The same stream for the in-memory baseline (zlib is deterministic).
    deflated.resize(compressBound(data.size()) + 64);
    z_stream zs{};
    // Negative window bits select raw deflate, without zlib header or checksum, the form ZIP
    // entries use. The inflating side must pass the same sign.
    deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    zs.next_in = reinterpret_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(deflated.data());
    zs.avail_out = static_cast<uInt>(deflated.size());
    deflate(&zs, Z_FINISH);
    // Trimmed to the bytes really produced, because the inflate benchmark passes deflated.size()
    // as its input length.
    deflated.resize(zs.total_out);
    deflateEnd(&zs);
  }
  ~Fixture() { ::unlink(path.c_str()); }
};

Fixture& Get() {
  // Built on the first call and removed at program exit. Benchmarks call this ahead of their
  // timing loop, so the setup isn't measured.
  static Fixture fixture;
  return fixture;
}

void BM_ZlibInflateFromMemory(benchmark::State& state) {
  Fixture& f = Get();
  std::vector<unsigned char> out(kOutBuffer);
  for (auto _ : state) {
    z_stream zs{};
    inflateInit2(&zs, -MAX_WBITS);
    zs.next_in = reinterpret_cast<Bytef*>(f.deflated.data());
    zs.avail_in = static_cast<uInt>(f.deflated.size());
    int rc;
    do {
      // The same buffer is overwritten on each round: 48 MiB through 256 KiB takes at least 192
      // calls.
      zs.next_out = out.data();
      zs.avail_out = static_cast<uInt>(out.size());
      rc = inflate(&zs, Z_NO_FLUSH);
      benchmark::DoNotOptimize(out.data());
    } while (rc == Z_OK);
    if (rc != Z_STREAM_END || zs.total_out != f.data.size()) state.SkipWithError("inflate");
    inflateEnd(&zs);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.data.size()));
}
BENCHMARK(BM_ZlibInflateFromMemory)->Unit(benchmark::kMillisecond);

void BM_EntryStreamRead(benchmark::State& state) {
  Fixture& f = Get();
  std::vector<char> out(kOutBuffer);
  std::string err;
  for (auto _ : state) {
    auto stream = f.reader->OpenEntry(f.reader->entries()[0], &err);
    size_t got = 0;
    do {
      if (!stream->Read(out.data(), out.size(), &got, &err)) state.SkipWithError(err.c_str());
      benchmark::DoNotOptimize(out.data());
    } while (got > 0);
    if (!stream->at_end()) state.SkipWithError("not at end");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.data.size()));
}
BENCHMARK(BM_EntryStreamRead)->Unit(benchmark::kMillisecond);

// The unpacker's pattern: one pack file copied in 5,120-byte chunks.
void BM_PackStreamCopy(benchmark::State& state) {
  Fixture& f = Get();
  Resources resources(*f.reader, {"eng", ""});
  ByteSink sink = [](std::string_view d, std::string*) {
    benchmark::DoNotOptimize(d.data());
    return true;
  };
  std::string err;
  for (auto _ : state) {
    // Reopened on each iteration, since copying consumes the stream; the opening cost is therefore
    // part of the time.
    auto pack = PackStreamReader::Open(resources, "packs/pack-Core", nullptr, &err);
    if (!pack || !pack->CopyFile(f.data.size(), sink, &err)) state.SkipWithError(err.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.data.size()));
}
BENCHMARK(BM_PackStreamCopy)->Unit(benchmark::kMillisecond);

void BM_ZlibDeflate6ToMemory(benchmark::State& state) {
  Fixture& f = Get();
  std::string out(compressBound(f.data.size()) + 64, '\0');
  for (auto _ : state) {
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    zs.next_in = reinterpret_cast<Bytef*>(f.data.data());
    zs.avail_in = static_cast<uInt>(f.data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    // With Z_FINISH, anything but Z_STREAM_END means the output is incomplete.
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) state.SkipWithError("deflate");
    deflateEnd(&zs);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.data.size()));
}
// Wall-clock time, as in the writer benchmarks below, so that work done on other threads is
// counted alike.
BENCHMARK(BM_ZlibDeflate6ToMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZipWriterAddFile(benchmark::State& state) {
  Fixture& f = Get();
  // Writing to /dev/null keeps disk speed out of the result.
  ScopedFd null_fd(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  std::string err;
  for (auto _ : state) {
    ZipWriter writer(null_fd.get(), "/dev/null");
    if (!writer.AddBytes("resources/packs/pack-Core", 0, f.data, &err) || !writer.Finish(&err)) {
      state.SkipWithError(err.c_str());
    }
    // Archive size over data size, so 0.6 means 40% saved; ZIP headers are included.
    state.counters["ratio"] = static_cast<double>(writer.size()) / f.data.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.data.size()));
}
BENCHMARK(BM_ZipWriterAddFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZipWriterAddFileParallel(benchmark::State& state) {
  Fixture& f = Get();
  ScopedFd null_fd(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  ParallelDeflateOptions options;
  // The benchmark argument is the thread count.
  options.threads = static_cast<unsigned>(state.range(0));
  std::string err;
  for (auto _ : state) {
    ZipWriter writer(null_fd.get(), "/dev/null");
    if (!writer.AddFileParallel("resources/packs/pack-Core", 0, MemorySource(f.data), options,
                                &err) ||
        !writer.Finish(&err)) {
      state.SkipWithError(err.c_str());
    }
    state.counters["ratio"] = static_cast<double>(writer.size()) / f.data.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.data.size()));
}
// Runs with one thread and then with one per core. hardware_concurrency() may return 0, and 1
// would repeat the first run, so the second count is at least 2.
BENCHMARK(BM_ZipWriterAddFileParallel)
    ->Arg(1)
    ->Arg(std::max(2u, std::thread::hardware_concurrency()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tarvenix

BENCHMARK_MAIN();
