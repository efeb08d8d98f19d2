#ifndef FRAMEWORK_UNPACK_INSTALL_DATA_H_
#define FRAMEWORK_UNPACK_INSTALL_DATA_H_

#include <atomic>
#include <string>
#include <vector>

#include "archive/info_record.h"
#include "archive/message_table.h"
#include "archive/pack_info_record.h"
#include "archive/panel_record.h"
#include "archive/resources.h"
#include "framework/base/system_properties.h"
#include "framework/base/variables.h"
#include "framework/unpack/uninstall_data.h"

namespace tarvenix {

// The values getInstallerMode() reports: 0 graphical, 1 unattended, 2 console.
enum class InstallerMode { kGraphical = 0, kAutomated = 1, kConsole = 2 };

// Everything one installer run knows, built at start-up in this order: the
// information record (APP_NAME, APP_URL, APP_VER, the default installation
// path), the panel list, the pack catalogue, the standard variables, then
// "vars". Owned by the framework for the whole run; pages, listeners and the
// unpacker get a reference. `variables`, `uninstall` and the flags may be used
// from the UI and the unpacking thread at once; the rest is fixed after
// start-up.
struct InstallData {
  InstallerMode mode = InstallerMode::kConsole;
  SystemProperties properties;
  std::string archive_path;  // the running installer archive
  std::string java_home;     // the runtime's java.home
  const Resources* resources = nullptr;

  InfoRecord info;
  std::vector<PanelRecord> panels;
  // Filled by ReadPendingPackCatalogue when the unpacker first needs them,
  // or set directly (then with pack_catalogue_pending false).
  std::vector<PackInfoRecord> available_packs;  // whose osConstraints match
  std::vector<PackRecord> selected_packs;       // every preselected one, in catalogue order
  MessageTable messages;                        // base table with the override merged over it
  bool pack_catalogue_pending = false;

  Variables variables;
  UninstallData uninstall;

  std::atomic<bool> install_success{false};
  std::atomic<bool> can_close{false};
};

}  // namespace tarvenix

#endif  // FRAMEWORK_UNPACK_INSTALL_DATA_H_
