#ifndef PANELS_PRODUCT_MENU_ENTRY_H_
#define PANELS_PRODUCT_MENU_ENTRY_H_

// The product's entry in the user's application menu, installed during
// unpacking by the payload's desktop-entry script:
//   <user.home>/.local/share/applications/com-bv-lumivane-maingui-Tarvenix.desktop

#include <optional>
#include <string>

#include "framework/base/system_properties.h"
#include "framework/unpack/uninstall_data.h"

namespace tarvenix {

inline constexpr char kProductMenuEntryName[] = "com-bv-lumivane-maingui-Tarvenix.desktop";

// The entry's path on Linux when user.home is known; nullopt otherwise.
std::optional<std::string> ProductMenuEntryPath(const SystemProperties& properties);

// Registers the entry for removal at uninstallation, so that uninstalling
// leaves no menu entry that starts nothing. Only an entry that exists is
// registered: the installer never claims a file it did not make. True when
// it was registered.
bool RegisterProductMenuEntry(const SystemProperties& properties, UninstallData& uninstall);

}  // namespace tarvenix

#endif  // PANELS_PRODUCT_MENU_ENTRY_H_
