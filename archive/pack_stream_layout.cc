/*
 * Turns a pack's catalogue records into stream positions with one running total, which is both the
 * next stored file's offset and, at the end, the stream length.
 */
#include "archive/pack_stream_layout.h"

#include <cstdint>
#include <limits>

namespace tarvenix {

bool LayOutPackStream(const std::vector<PackLayoutRecord>& records, PackStreamLayout* layout,
                      std::string* err) {
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  // Built aside, so a failure leaves the caller's layout as it was.
  PackStreamLayout result;
  result.offsets.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    const PackLayoutRecord& record = records[i];
    if (record.kind != PackRecordKind::kStoredFile) {
      result.offsets.push_back(-1);
      continue;
    }
    // Subtracting keeps the test itself from wrapping, since length never exceeds kMax.
    if (record.size > kMax - result.length) {
      *err = "pack stream too long at record " + std::to_string(i);
      return false;
    }
    result.offsets.push_back(static_cast<int64_t>(result.length));
    result.length += record.size;
  }
  *layout = std::move(result);
  return true;
}

}  // namespace tarvenix
