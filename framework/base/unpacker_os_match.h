#ifndef FRAMEWORK_BASE_UNPACKER_OS_MATCH_H_
#define FRAMEWORK_BASE_UNPACKER_OS_MATCH_H_

#include <vector>

#include "archive/os_model_record.h"
#include "framework/base/system_properties.h"

namespace tarvenix {

// Whether one constraint describes the running system. Every non-null field
// must match, compared without regard to case:
//   family  "windows" (IsWindows), "unix" (not Windows), "mac" or "osx"
//           (IsMac); any other family matches nothing;
//   name    equal to "os.name";   arch  equal to "os.arch";
//   version equal to "os.version";
//   jre     a prefix of "java.version".
bool OsModelMatches(const OsModelRecord& model, const SystemProperties& properties);

// An empty list means every system; otherwise one matching entry suffices.
bool OsConstraintsMatch(const std::vector<OsModelRecord>& constraints,
                        const SystemProperties& properties);

}  // namespace tarvenix

#endif  // FRAMEWORK_BASE_UNPACKER_OS_MATCH_H_
