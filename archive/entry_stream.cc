/*
 * Delivers the bytes of one ZIP entry in order, stored or deflated, and checks them against the
 * sizes and CRC recorded for it. Read does all the work, and Skip is built on it. The call that
 * produces the last byte also runs the end checks, which move the stream from open to verified or
 * failed; a failure is permanent and repeats its first message. File access uses pread with an
 * offset kept per stream, so streams sharing a file handle do not disturb each other's position.
 */
#include "archive/entry_stream.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>

#include "archive/crc32.h"
#include "archive/zip_format.h"
#include "common/file_util.h"

namespace tarvenix {
namespace {

// Large reads keep the syscall count low; 256 KiB is past the point where a
// bigger block still helps inflate throughput.
constexpr size_t kReadBlockSize = 256 << 10;
constexpr size_t kSkipBufferSize = 64 << 10;

}  // namespace

EntryStream::EntryStream(std::shared_ptr<const ZipFileHandle> file, const ZipEntry& entry,
                         uint64_t data_start)
    : file_(std::move(file)),
      name_(entry.name),
      method_(entry.method),
      expected_crc_(entry.crc32),
      compressed_size_(entry.compressed_size),
      entry_size_(entry.uncompressed_size),
      next_read_(data_start),
      compressed_left_(entry.compressed_size) {
  if (method_ != zip::kMethodDeflated) return;
  zs_ = std::make_unique<z_stream>();
  // Negative window bits select raw deflate, without a zlib header. On failure zs_ is dropped so
  // the destructor does not call inflateEnd on it. A constructor cannot return an error, so this
  // one waits for the first Read.
  if (inflateInit2(zs_.get(), -MAX_WBITS) != Z_OK) {
    zs_.reset();
    Fail("cannot initialise the decompressor");
    return;
  }
  // A small entry gets a buffer of just its compressed size, so 1,000 bytes instead of 256 KiB.
  in_.resize(static_cast<size_t>(std::min<uint64_t>(kReadBlockSize, compressed_size_)));
}

EntryStream::~EntryStream() {
  if (zs_) inflateEnd(zs_.get());
}

bool EntryStream::Fail(std::string message) {
  // Only the first failure is recorded, since later ones are usually consequences of it. Returning
  // false lets callers write "return Fail(...)".
  if (state_ != State::kFailed) {
    state_ = State::kFailed;
    error_ = name_ + ": " + std::move(message);
  }
  return false;
}

bool EntryStream::Read(void* buf, size_t n, size_t* got, std::string* err) {
  *got = 0;
  if (state_ == State::kOpen && produced_ == entry_size_) {
    // Only reached for an empty entry; others are verified with their last byte.
    if (method_ == zip::kMethodDeflated) FinishDeflated();
    if (state_ == State::kOpen) Verify();
  }
  if (state_ == State::kFailed) {
    *err = error_;
    return false;
  }
  // After verification Read succeeds with *got at 0, which is how callers see the end of the
  // entry.
  if (state_ == State::kVerified || n == 0) return true;

  // Output is capped at what the entry still promises, so surplus data never reaches the caller;
  // FinishDeflated detects it.
  size_t want = static_cast<size_t>(std::min<uint64_t>(n, entry_size_ - produced_));
  auto* out = static_cast<unsigned char*>(buf);
  bool ok =
      method_ == zip::kMethodDeflated ? ReadDeflated(out, want, got) : ReadStored(out, want, got);
  if (ok) {
    crc_ = Crc32(crc_, out, *got);
    produced_ += *got;
    if (produced_ == entry_size_) {
      // The result is ignored because a failure is already in state_, which is tested next and
      // again before returning.
      if (method_ == zip::kMethodDeflated) FinishDeflated();
      if (state_ == State::kOpen) Verify();
    }
  }
  if (state_ == State::kFailed) {
    *err = error_;
    return false;
  }
  return true;
}

bool EntryStream::Skip(uint64_t n, uint64_t* skipped, std::string* err) {
  *skipped = 0;
  if (scratch_.empty()) scratch_.resize(kSkipBufferSize);
  while (*skipped < n) {
    size_t got = 0;
    size_t want = static_cast<size_t>(std::min<uint64_t>(n - *skipped, scratch_.size()));
    if (!Read(scratch_.data(), want, &got, err)) return false;
    // Reaching the end is not an error: Skip(100) with 30 bytes left returns true with *skipped at
    // 30. Skipped bytes pass through Read, so the CRC still covers them.
    if (got == 0) break;
    *skipped += got;
  }
  return true;
}

bool EntryStream::ReadStored(unsigned char* out, size_t n, size_t* got) {
  // The reader has checked that a stored entry's two sizes agree.
  size_t done = 0;
  while (done < n) {
    // pread may return fewer bytes than asked, so the loop goes on until n bytes have arrived.
    ssize_t r = ::pread(file_->fd.get(), out + done, n - done, static_cast<off_t>(next_read_));
    if (r < 0) {
      if (errno == EINTR) continue;
      return Fail("read error in " + file_->path + ": " + ErrnoText(errno));
    }
    if (r == 0) return Fail("unexpected end of file (installer corrupted?)");
    done += static_cast<size_t>(r);
    next_read_ += static_cast<uint64_t>(r);
    compressed_left_ -= static_cast<uint64_t>(r);
  }
  *got = done;
  return true;
}

bool EntryStream::Refill() {
  // Called only when zlib has used up its input, because the buffer is overwritten. For 600 KiB of
  // compressed data the blocks are 256, 256 and 88 KiB.
  size_t n = static_cast<size_t>(std::min<uint64_t>(in_.size(), compressed_left_));
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(file_->fd.get(), in_.data() + done, n - done,
                        static_cast<off_t>(next_read_ + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return Fail("read error in " + file_->path + ": " + ErrnoText(errno));
    }
    if (r == 0) return Fail("unexpected end of file (installer corrupted?)");
    done += static_cast<size_t>(r);
  }
  next_read_ += n;
  compressed_left_ -= n;
  zs_->next_in = in_.data();
  zs_->avail_in = static_cast<uInt>(n);
  return true;
}

bool EntryStream::ReadDeflated(unsigned char* out, size_t n, size_t* got) {
  *got = 0;
  if (stream_ended_) {
    return Fail("inflated size " + std::to_string(produced_) +
                " is less than the central directory's " + std::to_string(entry_size_) +
                " (installer corrupted?)");
  }
  // zlib counts output in 32 bits; callers get what fits.
  n = std::min<size_t>(n, 1u << 30);
  zs_->next_out = out;
  zs_->avail_out = static_cast<uInt>(n);
  while (zs_->avail_out > 0) {
    // With no input left zlib may still owe output: a match cut short by the
    // full buffer, or codes already pulled into its bit buffer.
    if (zs_->avail_in == 0 && compressed_left_ > 0 && !Refill()) return false;
    int rc = inflate(zs_.get(), Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      stream_ended_ = true;
      break;
    }
    if (rc == Z_OK) continue;
    // Z_BUF_ERROR only means that no progress was possible. With compressed bytes left, the next
    // pass refills and continues.
    if (rc == Z_BUF_ERROR && zs_->avail_in == 0) {
      if (compressed_left_ == 0) return Fail("compressed data ends early (installer corrupted?)");
      continue;
    }
    if (rc == Z_MEM_ERROR) return Fail("out of memory while inflating");
    return Fail("invalid compressed data (installer corrupted?)");
  }
  *got = n - zs_->avail_out;
  if (stream_ended_ && produced_ + *got < entry_size_) {
    return Fail("inflated size " + std::to_string(produced_ + *got) +
                " is less than the central directory's " + std::to_string(entry_size_) +
                " (installer corrupted?)");
  }
  return true;
}

bool EntryStream::FinishDeflated() {
  // All promised bytes are out; the deflate stream must end here, having used
  // exactly the promised compressed bytes.
  unsigned char probe[64];
  // Filling the output exactly can leave the end-of-stream code unread, so inflate has to run on
  // to reach it. Any byte landing in the probe means there is more data than promised.
  while (!stream_ended_) {
    if (zs_->avail_in == 0 && compressed_left_ > 0 && !Refill()) return false;
    zs_->next_out = probe;
    zs_->avail_out = sizeof probe;
    int rc = inflate(zs_.get(), Z_NO_FLUSH);
    if (zs_->avail_out != sizeof probe) {
      return Fail("inflated data is longer than the central directory's " +
                  std::to_string(entry_size_) + " bytes (installer corrupted?)");
    }
    if (rc == Z_STREAM_END) {
      stream_ended_ = true;
    } else if (rc == Z_BUF_ERROR && zs_->avail_in == 0) {
      if (compressed_left_ == 0) return Fail("compressed data ends early (installer corrupted?)");
    } else if (rc != Z_OK) {
      return Fail("invalid compressed data (installer corrupted?)");
    }
  }
  // Surplus may sit in zlib's input or still be unread in the file. If the stream ends after 98 of
  // 100 promised bytes, avail_in is 2 and the entry fails.
  if (zs_->avail_in != 0 || compressed_left_ != 0) {
    return Fail("compressed size differs from the central directory's " +
                std::to_string(compressed_size_) + " (installer corrupted?)");
  }
  return true;
}

bool EntryStream::Verify() {
  if (crc_ != expected_crc_) return Fail("CRC mismatch (installer corrupted?)");
  state_ = State::kVerified;
  return true;
}

}  // namespace tarvenix
