#ifndef RUNTIME_RUNNING_INSTANCE_PROBE_H_
#define RUNTIME_RUNNING_INSTANCE_PROBE_H_

#include <string>
#include <vector>

#include "framework/base/logger.h"
#include "framework/base/process_runner.h"
#include "framework/base/system_properties.h"

namespace tarvenix {

// The tools asked, in this order, which files processes hold open.
inline const std::vector<std::string> kOpenFilesTools = {"/usr/bin/lsof", "/bin/lsof",
                                                         "/usr/sbin/lsof"};

// Whether the product runs from an installation, judged on one of its files
// (`probe`, the file-manager plug-in):
//  0. a probe that does not exist is kNotRunning (nothing can hold it open,
//     and a half-removed installation must stay removable);
//  1. the probe is copied to its own path with "1" appended, an older copy
//     replaced (never written through: a link there is removed first); a
//     failed copy is kCopyFailed: we lack the rights to uninstall;
//  2. Windows (by "os.name"): the probe is deleted; when that works the copy
//     takes its place, when it fails a process holds it (kRunning) and the
//     copy goes;
//  3. elsewhere: the copy goes (when it cannot, the product counts as
//     running); the first of `tools` that exists runs with the probe's
//     absolute path as its one argument (its output captured and not read) and
//     "<tool> <probe> exit <status>" is logged at the information level;
//     status 0 (a process has it open) is kRunning. Without any tool, or
//     when the tool cannot be started, the product counts as not running and
//     as running respectively.
enum class ProbeResult { kNotRunning, kRunning, kCopyFailed };
ProbeResult ProbeRunningInstance(const std::string& probe, const SystemProperties& properties,
                                 ProcessRunner& runner, Logger& logger,
                                 const std::vector<std::string>& tools = kOpenFilesTools);

}  // namespace tarvenix

#endif  // RUNTIME_RUNNING_INSTANCE_PROBE_H_
