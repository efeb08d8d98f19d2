#ifndef FRAMEWORK_UNPACK_UNPACKER_ENVIRONMENT_H_
#define FRAMEWORK_UNPACK_UNPACKER_ENVIRONMENT_H_

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "framework/base/process_runner.h"
#include "framework/console/prompt.h"
#include "framework/unpack/installer_listener.h"
#include "framework/unpack/progress_listener.h"

namespace tarvenix {

// Takes one line for the installer's log.
using LogSink = std::function<void(const std::string& line)>;

// Decides a named condition of the catalogue (a pack's, a file's or an
// executable's `condition`).
using ConditionCheck = std::function<bool(const std::string& condition_id)>;

// What the unpacker works with besides the installer data. Pointers are not
// owned and must stay valid while the unpacker runs; every callback runs on
// the unpacking thread.
struct UnpackerEnvironment {
  std::vector<InstallerListener*> listeners;  // called in this order
  ProgressListener* progress = nullptr;       // required
  Prompt* prompt = nullptr;                   // required: overwrite questions, execution failures
  ProcessRunner* runner = nullptr;            // required: chmod and post-install programs
  // Set from any thread to cancel; the copy loop checks it before each chunk.
  const std::atomic<bool>* cancel = nullptr;
  // Empty: no named condition holds (the installer defines none).
  ConditionCheck condition;
  // Empty: lines go to standard error.
  LogSink log;
  // Where directories and files are written; null: the system's own calls.
  FileSystem* fs = nullptr;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_UNPACK_UNPACKER_ENVIRONMENT_H_
