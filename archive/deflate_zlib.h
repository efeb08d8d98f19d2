#ifndef ARCHIVE_DEFLATE_ZLIB_H_
#define ARCHIVE_DEFLATE_ZLIB_H_

#include <zlib.h>

#include <memory>
#include <string>

namespace tarvenix {

// Owns one zlib raw-deflate compressor. The z_stream lives on the heap
// because zlib keeps a pointer back to it, so it must never move.
class RawDeflater {
 public:
  RawDeflater() : zs_(std::make_unique<z_stream>()) {}
  ~RawDeflater() {
    if (ready_) deflateEnd(zs_.get());
  }
  RawDeflater(const RawDeflater&) = delete;
  RawDeflater& operator=(const RawDeflater&) = delete;

  bool Init(int level, std::string* err) {
    if (deflateInit2(zs_.get(), level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      *err = "deflate: cannot initialise the compressor at level " + std::to_string(level);
      return false;
    }
    ready_ = true;
    return true;
  }
  z_stream* get() { return zs_.get(); }
  z_stream* operator->() { return zs_.get(); }

 private:
  std::unique_ptr<z_stream> zs_;
  bool ready_ = false;
};

}  // namespace tarvenix

#endif  // ARCHIVE_DEFLATE_ZLIB_H_
