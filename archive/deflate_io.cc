/*
 * Serves bytes in memory piece by piece until none are left.
 */
#include "archive/deflate_io.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace tarvenix {

ByteSource MemorySource(std::string_view data) {
  // Shared, so copies of the returned function go on from one position.
  auto pos = std::make_shared<size_t>(0);
  return [data, pos](char* buf, size_t capacity, size_t* got, std::string*) {
    size_t n = std::min(capacity, data.size() - *pos);
    if (n > 0) std::memcpy(buf, data.data() + *pos, n);
    *pos += n;
    *got = n;
    return true;
  };
}

}  // namespace tarvenix
