#ifndef PANELS_UNINSTALLER_DESKTOP_ENTRY_H_
#define PANELS_UNINSTALLER_DESKTOP_ENTRY_H_

// The desktop entry that starts the uninstaller, written by the finish page
// into the installation's Uninstaller directory:
//
//   [Desktop Entry]
//   Name=startuninstall
//   Comment=Start the Tarvenix uninstaller
//   Exec=<U>uninstall.sh                 quoted as one Exec argument
//   Terminal=false
//   Type=Application
//   StartupNotify=true
//   Icon=<U>uninstall.ico                a string value: escapes, no quotes
//   GenericName[en_US.UTF-8]=startuninstall
//
// each line ended by LF, U being the base directory followed by "Uninstaller/"
// (the comment names the product of the profile).

#include <optional>
#include <string>
#include <string_view>

#include "framework/base/system_properties.h"
#include "framework/unpack/uninstall_data.h"
#include "runtime/product_profile.h"

namespace tarvenix {

inline constexpr char kUninstallerDesktopEntryName[] = "startuninstall.desktop";

// `text` as a desktop entry string value: \ \n \t \r escaped with a backslash.
std::string DesktopEntryString(std::string_view text);

// `argument` as one argument of an Exec value, before string escaping: "%" as
// "%%"; enclosed in double quotes, with " ` $ \ escaped by a backslash, when it
// holds a reserved character (blank, TAB, LF, " ' \ > < ~ | & ; $ * ? # ( ) `).
std::string DesktopEntryExecArgument(std::string_view argument);

// The nine lines for uninstaller directory `uninstaller_dir` (ending in "/").
std::string UninstallerDesktopEntryText(std::string_view uninstaller_dir,
                                        const ProductProfile& profile = kTarvenixProfile);

// The finish page's uninstaller entry for base directory `base` (the main
// executable's directory; nullopt when it is unknown, which does nothing).
// Linux: writes <base>/Uninstaller/startuninstall.desktop (created or
// overwritten), registers it in `uninstall`, adds the owner's execute bit to
// its mode (nobody else's) and registers <base>/Tarvenix (the profile's
// executable). macOS: registers <base>/Tarvenix only. Other systems: nothing. False with *err when
// the file cannot be written or its mode changed; what follows the failing step is then not done.
bool WriteUninstallerDesktopEntry(const SystemProperties& properties,
                                  const std::optional<std::string>& base, UninstallData& uninstall,
                                  std::string* err,
                                  const ProductProfile& profile = kTarvenixProfile);

}  // namespace tarvenix

#endif  // PANELS_UNINSTALLER_DESKTOP_ENTRY_H_
