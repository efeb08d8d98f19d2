#ifndef ARCHIVE_PACK_STREAM_READER_H_
#define ARCHIVE_PACK_STREAM_READER_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "archive/deflate_io.h"
#include "archive/entry_stream.h"
#include "archive/resources.h"

namespace tarvenix {

// Files are copied in chunks of at most this many bytes, cancellation being
// checked before each chunk.
inline constexpr size_t kPackCopyChunkSize = 5120;

// "packs/pack-" + pack_name: the resource holding a pack's stream.
std::string PackStreamResourceName(const std::string& pack_name);

// Reads a pack stream (see pack_stream_layout.h) strictly forward, one file
// after the other: copies the current file to a sink, or skips it without
// buffering it. A linked file is read through a second, independent stream of
// the pack that stores it; this stream stays where it is.
//
// Failure texts: "Unexpected end of stream (installer corrupted?)" when the
// stream ends inside a file, "Expected to skip: N in stream but skipped: M"
// when a skip falls short, "Copy operation cancelled" on cancellation; an
// error of the stream itself (a CRC mismatch, say) is passed on as it is.
class PackStreamReader {
 public:
  // Opens the stream of resource `stream_resource_name` (e.g.
  // "packs/pack-Core") through `resources`, which must outlive the reader.
  // `cancel` may be null; when set, the copy stops before its next chunk.
  static std::unique_ptr<PackStreamReader> Open(const Resources& resources,
                                                const std::string& stream_resource_name,
                                                const std::atomic<bool>* cancel, std::string* err);

  PackStreamReader(const Resources& resources, std::unique_ptr<EntryStream> stream,
                   const std::atomic<bool>* cancel);

  // Copies the next `length` bytes of the stream into `sink`.
  bool CopyFile(uint64_t length, const ByteSink& sink, std::string* err);
  // Same into descriptor `fd`; `target` names it in write errors.
  bool CopyFileToFd(uint64_t length, int fd, const std::string& target, std::string* err);

  // Passes over the next `size` bytes of the stream.
  bool SkipFile(uint64_t size, std::string* err);

  // Copies `length` bytes at `offset` of the stream `stream_resource_name`
  // (a linked file's stored copy), opened afresh for this call.
  bool CopyLinkedFile(const std::string& stream_resource_name, uint64_t offset, uint64_t length,
                      const ByteSink& sink, std::string* err);
  bool CopyLinkedFileToFd(const std::string& stream_resource_name, uint64_t offset, uint64_t length,
                          int fd, const std::string& target, std::string* err);

  // Bytes of this pack's stream consumed so far.
  uint64_t position() const { return stream_->position(); }
  // Whether the last failure was a cancellation rather than an error.
  bool cancelled() const { return cancelled_; }

 private:
  bool Copy(EntryStream* from, uint64_t length, const ByteSink& sink, std::string* err);

  const Resources* resources_;
  std::unique_ptr<EntryStream> stream_;
  const std::atomic<bool>* cancel_;
  bool cancelled_ = false;
};

}  // namespace tarvenix

#endif  // ARCHIVE_PACK_STREAM_READER_H_
