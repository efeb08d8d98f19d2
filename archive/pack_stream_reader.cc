/*
 * Moves bytes from a pack's stream to a sink in bounded chunks, so a file of any size needs only
 * one small stack buffer. The reader owns one forward-only stream, and callers must copy or skip
 * the stored files in layout order, because each call starts where the last one ended. Linked
 * files take another route: a fresh stream is opened, skipped to the offset and copied by the same
 * loop. Bytes already handed to the sink are not taken back when a later chunk fails.
 */
#include "archive/pack_stream_reader.h"

#include <algorithm>
#include <cerrno>

#include "common/file_util.h"

namespace tarvenix {
namespace {

constexpr char kUnexpectedEnd[] = "Unexpected end of stream (installer corrupted?)";

// The returned sink holds `target` by reference, so it must not outlive that string; both callers
// use it up within one call.
ByteSink FdSink(int fd, const std::string& target) {
  return [fd, &target](std::string_view data, std::string* err) {
    if (WriteAll(fd, data.data(), data.size())) return true;
    *err = target + ": " + ErrnoText(errno);
    return false;
  };
}

bool SkipExactly(EntryStream* stream, uint64_t n, std::string* err) {
  uint64_t skipped = 0;
  if (!stream->Skip(n, &skipped, err)) return false;
  // A skip can succeed and still fall short at the end of the stream, so the count is compared as
  // well.
  if (skipped != n) {
    *err = "Expected to skip: " + std::to_string(n) +
           " in stream but skipped: " + std::to_string(skipped);
    return false;
  }
  return true;
}

}  // namespace

std::string PackStreamResourceName(const std::string& pack_name) {
  return "packs/pack-" + pack_name;
}

std::unique_ptr<PackStreamReader> PackStreamReader::Open(const Resources& resources,
                                                         const std::string& stream_resource_name,
                                                         const std::atomic<bool>* cancel,
                                                         std::string* err) {
  std::unique_ptr<EntryStream> stream = resources.OpenStream(stream_resource_name, err);
  if (!stream) return nullptr;
  return std::make_unique<PackStreamReader>(resources, std::move(stream), cancel);
}

PackStreamReader::PackStreamReader(const Resources& resources, std::unique_ptr<EntryStream> stream,
                                   const std::atomic<bool>* cancel)
    : resources_(&resources), stream_(std::move(stream)), cancel_(cancel) {}

bool PackStreamReader::Copy(EntryStream* from, uint64_t length, const ByteSink& sink,
                            std::string* err) {
  // Cleared on entry, so that cancelled() speaks of this call and not of an earlier one.
  cancelled_ = false;
  char buf[kPackCopyChunkSize];
  uint64_t left = length;
  // A length of 0 succeeds without a read, a sink call or a look at the cancel flag.
  while (left > 0) {
    if (cancel_ && cancel_->load(std::memory_order_relaxed)) {
      cancelled_ = true;
      *err = "Copy operation cancelled";
      return false;
    }
    // The minimum is taken in 64 bits before narrowing, so the cast loses nothing. With full
    // reads, 15086 bytes go as 5120, 5120 and 4846.
    size_t want = static_cast<size_t>(std::min<uint64_t>(left, sizeof buf));
    size_t got = 0;
    if (!from->Read(buf, want, &got, err)) return false;
    // Nothing read while bytes are still wanted means the stream ended inside the file; without
    // this exit the loop would not finish.
    if (got == 0) {
      *err = kUnexpectedEnd;
      return false;
    }
    if (!sink(std::string_view(buf, got), err)) return false;
    left -= got;
  }
  return true;
}

bool PackStreamReader::CopyFile(uint64_t length, const ByteSink& sink, std::string* err) {
  return Copy(stream_.get(), length, sink, err);
}

bool PackStreamReader::CopyFileToFd(uint64_t length, int fd, const std::string& target,
                                    std::string* err) {
  return CopyFile(length, FdSink(fd, target), err);
}

bool PackStreamReader::SkipFile(uint64_t size, std::string* err) {
  cancelled_ = false;
  return SkipExactly(stream_.get(), size, err);
}

bool PackStreamReader::CopyLinkedFile(const std::string& stream_resource_name, uint64_t offset,
                                      uint64_t length, const ByteSink& sink, std::string* err) {
  cancelled_ = false;
  std::unique_ptr<EntryStream> linked = resources_->OpenStream(stream_resource_name, err);
  if (!linked) return false;
  if (!SkipExactly(linked.get(), offset, err)) return false;
  return Copy(linked.get(), length, sink, err);
}

bool PackStreamReader::CopyLinkedFileToFd(const std::string& stream_resource_name, uint64_t offset,
                                          uint64_t length, int fd, const std::string& target,
                                          std::string* err) {
  return CopyLinkedFile(stream_resource_name, offset, length, FdSink(fd, target), err);
}

}  // namespace tarvenix
