#ifndef FRAMEWORK_UNINSTALL_UNINSTALLER_CONTEXT_H_
#define FRAMEWORK_UNINSTALL_UNINSTALLER_CONTEXT_H_

#include <string>
#include <vector>

#include "framework/base/exit_request.h"
#include "framework/base/housekeeper.h"
#include "framework/base/logger.h"
#include "framework/base/process_runner.h"
#include "framework/base/registry_changes.h"
#include "framework/base/registry_handler.h"
#include "framework/base/system_properties.h"
#include "framework/base/ui_style.h"
#include "framework/console/prompt.h"
#include "framework/files/install_log.h"
#include "framework/uninstall/uninstaller_ui.h"

namespace tarvenix {

// The services of one uninstaller run, as uninstallation listeners receive
// them from their factories. Everything is owned by the run and outlives
// every listener; the pointers marked "may be null" are absent in some runs.
struct UninstallerContext {
  const InstallLog* log = nullptr;  // the installation log of the archive
  std::string archive_path;         // the running uninstaller archive
  const SystemProperties* properties = nullptr;
  Logger* logger = nullptr;
  Prompt* prompt = nullptr;
  ProcessRunner* runner = nullptr;
  // Its clean-ups run when the uninstaller ends ("at exit").
  Housekeeper* housekeeper = nullptr;
  ExitRequest* exit = nullptr;
  UiStyle* ui_style = nullptr;
  UninstallerUi* ui = nullptr;
  RegistryHandler* registry = nullptr;  // may be null: none off Windows
  // What the installation changed in the registry (uninstaller archive's
  // "registryChanges"). May be null: nothing recorded.
  const std::vector<RegistryChange>* registry_changes = nullptr;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_UNINSTALL_UNINSTALLER_CONTEXT_H_
