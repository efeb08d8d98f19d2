#ifndef PANELS_PRODUCT_MENU_ENTRY_H_
#define PANELS_PRODUCT_MENU_ENTRY_H_

// The product's entry in the user's application menu, installed during
// unpacking by the payload's desktop-entry script:
//   <user.home>/.local/share/applications/com-bv-lumivane-maingui-Tarvenix.desktop
// (each product has its own, named in its profile).

#include <optional>
#include <string>

#include "framework/base/system_properties.h"
#include "framework/unpack/uninstall_data.h"
#include "runtime/product_profile.h"

namespace tarvenix {

inline constexpr const char* kProductMenuEntryName = kTarvenixProfile.menu_entry_name;

// The entry's path on Linux when user.home is known; nullopt otherwise.
std::optional<std::string> ProductMenuEntryPath(const SystemProperties& properties,
                                                const ProductProfile& profile = kTarvenixProfile);

// Registers the entry for removal at uninstallation, so that uninstalling
// leaves no menu entry that starts nothing. Only an entry that exists is
// registered: the installer never claims a file it did not make, nor the
// other product's entry. True when it was registered.
bool RegisterProductMenuEntry(const SystemProperties& properties, UninstallData& uninstall,
                              const ProductProfile& profile = kTarvenixProfile);

}  // namespace tarvenix

#endif  // PANELS_PRODUCT_MENU_ENTRY_H_
