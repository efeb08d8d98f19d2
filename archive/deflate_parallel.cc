/*
 * Deflates one input on several threads into a single raw stream. The calling thread reads blocks
 * into a ring of slots and submits them, then waits for the oldest one, passes its output to the
 * sink and frees the slot for reuse. Workers only compress; reading, emitting and combining the
 * CRCs stay on the calling thread. From Submit until WaitFor returns, a slot belongs to the pool
 * and the caller must not change it.
 */
#include "archive/deflate_parallel.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "archive/crc32.h"
#include "archive/deflate_zlib.h"

namespace tarvenix {
namespace {

// The farthest back a deflate match can reach, so a longer dictionary would gain nothing.
constexpr size_t kWindowSize = 32 << 10;

struct Block {
  std::string input;
  std::string dictionary;  // the input bytes just before this block
  std::string output;
  uint32_t crc = 0;
  // Read and written under the pool's mutex, which also hands the other fields from one thread to
  // the other.
  bool done = false;
  std::string error;  // set when compressing failed
};

// Compresses one block into a stream fragment that ends byte-aligned and
// without a final block, so fragments concatenate into one stream.
void CompressBlock(int level, Block* block) {
  block->crc = Crc32(0, block->input.data(), block->input.size());
  RawDeflater zs;
  if (!zs.Init(level, &block->error)) return;
  // The first block has nothing before it and skips this. A raw stream carries no trace of the
  // dictionary: the inflater finds the same bytes in its own earlier output, which holds only
  // because fragments are emitted in input order.
  if (!block->dictionary.empty() &&
      deflateSetDictionary(zs.get(), reinterpret_cast<const Bytef*>(block->dictionary.data()),
                           static_cast<uInt>(block->dictionary.size())) != Z_OK) {
    block->error = "deflate: cannot prime the compressor";
    return;
  }
  // A sync flush adds an empty stored block, at most 10 bytes beyond the bound.
  block->output.resize(deflateBound(zs.get(), block->input.size()) + 16);
  zs->next_in = reinterpret_cast<Bytef*>(block->input.data());
  zs->avail_in = static_cast<uInt>(block->input.size());
  size_t used = 0;
  for (;;) {
    zs->next_out = reinterpret_cast<Bytef*>(block->output.data() + used);
    zs->avail_out = static_cast<uInt>(block->output.size() - used);
    int rc = deflate(zs.get(), Z_SYNC_FLUSH);
    used = block->output.size() - zs->avail_out;
    // Z_BUF_ERROR only says that this call could make no progress, so it is not treated as a
    // failure.
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      block->error = "deflate: internal compressor error";
      return;
    }
    // Room left over means the flush is complete. A full buffer may leave bytes pending, so it is
    // doubled and output goes on at the used mark.
    if (zs->avail_out != 0) break;
    block->output.resize(block->output.size() * 2);
  }
  block->output.resize(used);
}

// The worker threads and the queue of blocks waiting for one.
class WorkerPool {
 public:
  WorkerPool(unsigned threads, int level, std::vector<Block>* blocks) : blocks_(blocks) {
    for (unsigned i = 0; i < threads; ++i) {
      threads_.emplace_back([this, level] { Run(level); });
    }
  }
  ~WorkerPool() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Set under the lock, so a worker about to sleep cannot miss it.
      stop_ = true;
    }
    work_cv_.notify_all();
    for (auto& t : threads_) t.join();
  }

  void Submit(size_t slot) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      (*blocks_)[slot].done = false;
      // The done flag is reset under the same lock, before the slot is queued, so WaitFor cannot
      // take the flag of the slot's previous block for this one.
      queue_.push_back(slot);
    }
    work_cv_.notify_one();
  }

  void WaitFor(size_t slot) {
    std::unique_lock<std::mutex> lock(mu_);
    done_cv_.wait(lock, [&] { return (*blocks_)[slot].done; });
  }

 private:
  void Run(int level) {
    for (;;) {
      size_t slot;
      {
        std::unique_lock<std::mutex> lock(mu_);
        work_cv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        // Stopping wins over queued work, so after an error the blocks not yet started are
        // dropped.
        if (stop_) return;
        slot = queue_.front();
        queue_.pop_front();
      }
      CompressBlock(level, &(*blocks_)[slot]);
      {
        std::lock_guard<std::mutex> lock(mu_);
        (*blocks_)[slot].done = true;
      }
      done_cv_.notify_all();
    }
  }

  std::vector<Block>* blocks_;
  std::mutex mu_;
  std::condition_variable work_cv_;
  std::condition_variable done_cv_;
  std::deque<size_t> queue_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// Fills *block from the source up to `size` bytes; short only at the end.
bool ReadBlock(const ByteSource& source, size_t size, std::string* block, std::string* err) {
  block->resize(size);
  size_t filled = 0;
  while (filled < size) {
    size_t got = 0;
    if (!source(block->data() + filled, size - filled, &got, err)) return false;
    if (got == 0) break;
    filled += got;
  }
  block->resize(filled);
  return true;
}

}  // namespace

bool DeflateParallel(const ByteSource& source, const ByteSink& sink,
                     const ParallelDeflateOptions& options, DeflateResult* result,
                     std::string* err) {
  unsigned threads = options.threads;
  // hardware_concurrency may return 0 when the count is unknown.
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  size_t block_size = std::max<size_t>(options.block_size, kWindowSize);
  if (block_size > (1u << 30)) block_size = 1u << 30;  // zlib counts in 32 bits
  {
    // Fail on a bad level here rather than in every worker.
    RawDeflater probe;
    if (!probe.Init(options.level, err)) return false;
  }

  const size_t slots = 2 * static_cast<size_t>(threads);
  std::vector<Block> blocks(slots);
  DeflateResult r;
  std::string window;  // the last input bytes read, for the next block's dictionary
  {
    WorkerPool pool(threads, options.level, &blocks);
    uint64_t next_read = 0;
    uint64_t next_emit = 0;
    bool eof = false;
    for (;;) {
      // The limit keeps a slot from being refilled before it is emitted. With 4 slots, next_emit 3
      // and next_read 7, block 7 would land in slot 3, which still holds block 3, so reading
      // pauses.
      while (!eof && next_read - next_emit < slots) {
        Block& block = blocks[next_read % slots];
        if (!ReadBlock(source, block_size, &block.input, err)) return false;
        if (block.input.empty()) {
          eof = true;
          break;
        }
        // Copied before the window takes in this block, as the dictionary must end where the block
        // begins.
        block.dictionary = window;
        block.error.clear();
        size_t keep = std::min(block.input.size(), kWindowSize);
        if (keep == kWindowSize) {
          window.assign(block.input, block.input.size() - keep, keep);
        } else {
          window.append(block.input);
          if (window.size() > kWindowSize) window.erase(0, window.size() - kWindowSize);
        }
        pool.Submit(next_read % slots);
        ++next_read;
        if (block.input.size() < block_size) eof = true;
      }
      if (next_emit == next_read) break;
      Block& block = blocks[next_emit % slots];
      pool.WaitFor(next_emit % slots);
      if (!block.error.empty()) {
        *err = block.error;
        // Leaving the scope joins the workers before the blocks they use are destroyed.
        return false;
      }
      if (!sink(block.output, err)) return false;
      // Combining needs the length of the second part, and the blocks must be joined in input
      // order.
      r.crc32 = static_cast<uint32_t>(
          crc32_combine(r.crc32, block.crc, static_cast<z_off_t>(block.input.size())));
      r.uncompressed_size += block.input.size();
      r.compressed_size += block.output.size();
      std::string().swap(block.output);
      ++next_emit;
    }
  }
  // Every fragment ended with a sync flush; an empty final block closes the stream.
  static constexpr char kFinalBlock[] = {0x03, 0x00};
  // For empty input these two bytes are the whole stream, with a CRC of 0.
  if (!sink(std::string_view(kFinalBlock, 2), err)) return false;
  r.compressed_size += 2;
  *result = r;
  return true;
}

}  // namespace tarvenix
