/*
 * Inflates a pack stream on a producer thread and passes the bytes to the unpacking thread through
 * a fixed set of buffers that are used over and over. Produce fills a free buffer and queues it in
 * full_; Next takes queued buffers in order and gives each back once it is used up, and the three
 * public reading methods are loops over Next. mutex_ guards both queues and the done, failed, stop
 * and error fields. The read position, current_ and cancelled_ belong to the consumer and have no
 * lock, so one thread must make all the reading calls.
 */
#include "framework/unpack/unpacker_read_ahead.h"

#include <algorithm>

namespace tarvenix {

PackReadAhead::PackReadAhead(std::unique_ptr<PackStreamReader> reader, uint64_t stream_size,
                             const std::atomic<bool>* cancel)
    : reader_(std::move(reader)), stream_size_(stream_size), cancel_(cancel) {
  for (size_t i = 0; i < kReadAheadBuffers; ++i) {
    auto buffer = std::make_unique<Buffer>();
    buffer->bytes.resize(kReadAheadBufferSize);
    free_.push_back(std::move(buffer));
  }
  // Started last: Produce takes a buffer from free_ at once.
  thread_ = std::thread([this] { Produce(); });
}

PackReadAhead::~PackReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  // The producer may be waiting for a free buffer, and without this wake-up the join would not
  // return. While inflating, it sees stop_ when its buffer is full.
  changed_.notify_all();
  thread_.join();
}

void PackReadAhead::Produce() {
  std::unique_ptr<Buffer> filling;
  // Hands `filling` over; false once the consumer has gone.
  auto hand_over = [&]() {
    std::unique_lock lock(mutex_);
    if (filling && filling->used > 0) {
      full_.push_back(std::move(filling));
      changed_.notify_all();
    }
    // With all four buffers queued or being consumed the producer waits here, which is what bounds
    // the memory.
    changed_.wait(lock, [&] { return stop_ || !free_.empty(); });
    if (stop_) return false;
    filling = std::move(free_.back());
    free_.pop_back();
    filling->used = 0;
    return true;
  };
  if (!hand_over()) return;

  // The reader itself is never cancelled: cancellation is the consumer's
  // decision, taken at its own chunks.
  ByteSink sink = [&](std::string_view data, std::string* err) {
    while (!data.empty()) {
      if (filling->used == filling->bytes.size() && !hand_over()) {
        *err = "stopped";
        return false;
      }
      size_t n = std::min(data.size(), filling->bytes.size() - filling->used);
      std::copy_n(data.data(), n, filling->bytes.data() + filling->used);
      filling->used += n;
      data.remove_prefix(n);
    }
    return true;
  };
  std::string err;
  const bool ok = reader_->CopyFile(stream_size_, sink, &err);
  std::lock_guard lock(mutex_);
  // A partly filled buffer is queued even after a failure, so its bytes arrive before the error.
  // `filling` is null when hand_over queued it and then found stop_ set.
  if (filling && filling->used > 0) full_.push_back(std::move(filling));
  done_ = true;
  failed_ = !ok;
  error_ = std::move(err);
  changed_.notify_all();
}

bool PackReadAhead::Next(size_t max, const char** data, size_t* got, std::string* err) {
  *got = 0;
  // The bytes handed out stay valid until the next call, which may give their buffer back to the
  // producer.
  if (!current_ || offset_ == current_->used) {
    std::unique_lock lock(mutex_);
    if (current_) {
      free_.push_back(std::move(current_));
      changed_.notify_all();
    }
    changed_.wait(lock, [&] { return !full_.empty() || done_; });
    if (full_.empty()) {
      if (failed_) {
        *err = error_;
        return false;
      }
      return true;  // the end
    }
    current_ = std::move(full_.front());
    full_.pop_front();
    offset_ = 0;
  }
  *data = current_->bytes.data() + offset_;
  *got = std::min(max, current_->used - offset_);
  offset_ += *got;
  position_ += *got;
  return true;
}

bool PackReadAhead::CopyFile(uint64_t length, const ByteSink& sink, std::string* err) {
  cancelled_ = false;
  uint64_t left = length;
  while (left > 0) {
    if (cancel_ && cancel_->load(std::memory_order_relaxed)) {
      cancelled_ = true;
      *err = "Copy operation cancelled";
      return false;
    }
    const char* data = nullptr;
    size_t got = 0;
    // A chunk also ends at a buffer's edge: with 10 bytes left to copy and 4 in the buffer, the
    // sink gets 4, then 6.
    if (!Next(static_cast<size_t>(std::min<uint64_t>(left, kPackCopyChunkSize)), &data, &got,
              err)) {
      return false;
    }
    if (got == 0) {
      *err = "Unexpected end of stream (installer corrupted?)";
      return false;
    }
    if (!sink(std::string_view(data, got), err)) return false;
    left -= got;
  }
  return true;
}

bool PackReadAhead::SkipFile(uint64_t size, std::string* err) {
  cancelled_ = false;
  uint64_t skipped = 0;
  while (skipped < size) {
    const char* data = nullptr;
    size_t got = 0;
    if (!Next(static_cast<size_t>(std::min<uint64_t>(size - skipped, kReadAheadBufferSize)), &data,
              &got, err)) {
      return false;
    }
    if (got == 0) {
      *err = "Expected to skip: " + std::to_string(size) +
             " in stream but skipped: " + std::to_string(skipped);
      return false;
    }
    skipped += got;
  }
  return true;
}

bool PackReadAhead::Finish(std::string* err) {
  cancelled_ = false;
  // Next reports a stream error once the queue is empty, so the loop runs until it returns
  // nothing, even when no bytes remain.
  for (;;) {
    const char* data = nullptr;
    size_t got = 0;
    if (!Next(kReadAheadBufferSize, &data, &got, err)) return false;
    if (got == 0) return true;
  }
}

}  // namespace tarvenix
