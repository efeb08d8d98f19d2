#ifndef FRAMEWORK_INSTALL_INSTALLER_CONTEXT_H_
#define FRAMEWORK_INSTALL_INSTALLER_CONTEXT_H_

#include <atomic>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "framework/base/exit_request.h"
#include "framework/base/housekeeper.h"
#include "framework/base/logger.h"
#include "framework/base/process_runner.h"
#include "framework/base/registry_handler.h"
#include "framework/base/ui_style.h"
#include "framework/console/prompt.h"
#include "framework/unpack/install_data.h"
#include "framework/unpack/installer_listener.h"

namespace tarvenix {

class AnswerFileWriter;
class InstallationRollback;
class InstanceLock;

// The services of one installer run, as listeners and pages receive them from
// their factories (the counterpart of constructor arguments filled by type).
// Everything is owned by the run and outlives every listener and page; the
// pointers marked "may be null" are absent in some runs.
struct InstallerContext {
  InstallData* data = nullptr;
  Logger* logger = nullptr;
  Prompt* prompt = nullptr;  // the mode's prompt: console, error stream, or dialogs
  ProcessRunner* runner = nullptr;
  Housekeeper* housekeeper = nullptr;
  ExitRequest* exit = nullptr;
  UiStyle* ui_style = nullptr;
  RegistryHandler* registry = nullptr;  // may be null: none off Windows
  InstanceLock* lock = nullptr;         // may be null: MULTIINSTANCE, or not taken
  // The record of the pages passed so far, which the console installer fills
  // after each page and the finish page saves as an answer file. May be null:
  // nothing is recorded then.
  AnswerFileWriter* answers = nullptr;
  // What this run wrote, to take back when it does not end as installed. May
  // be null: nothing is taken back then.
  InstallationRollback* rollback = nullptr;
  // Turns true when the run is asked to stop (a signal once unpacking began).
  // May be null: nothing stops the run from outside.
  const std::atomic<bool>* stop = nullptr;
  // Where the run writes: the unpacking, the uninstaller archive, the
  // preferences store. May be null: the system's own calls.
  FileSystem* fs = nullptr;
  std::string temp_dir;  // the system's temporary directory
  // The installer listeners, in "customData" order; the unpacker calls them.
  std::vector<InstallerListener*> listeners;
};

inline FileSystem& WritingFileSystem(const InstallerContext& context) {
  return context.fs != nullptr ? *context.fs : RealFileSystem();
}

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_INSTALLER_CONTEXT_H_
