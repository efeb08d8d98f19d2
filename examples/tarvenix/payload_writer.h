#ifndef EXAMPLES_TARVENIX_PAYLOAD_WRITER_H_
#define EXAMPLES_TARVENIX_PAYLOAD_WRITER_H_

#include <string>

#include "examples/tarvenix/payload_plan.h"

namespace tarvenix {

// Writes the tree of `plan` under `out_dir`: one directory per pack holding its files at
// their installation-relative paths. `out_dir` is made when missing and must be empty
// otherwise, so that nothing from an earlier run stays in the tree. Files are written
// 0644 (0755 when executable), and every file and directory, `out_dir` included, gets
// the modification time kPayloadMtime. Each file's bytes depend only on the plan's seed
// and the file's path, so the tree is the same whatever the number of `jobs` (worker
// threads, at least 1). On failure the partial tree is left in place.
bool WritePayload(const PayloadPlan& plan, const std::string& out_dir, int jobs, std::string* err);

}  // namespace tarvenix

#endif  // EXAMPLES_TARVENIX_PAYLOAD_WRITER_H_
