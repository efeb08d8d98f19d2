#ifndef RUNTIME_ASSOCIATION_NOTICE_H_
#define RUNTIME_ASSOCIATION_NOTICE_H_

#include <functional>
#include <memory>
#include <string>

#include "framework/uninstall/uninstaller_context.h"
#include "runtime/shell32.h"

namespace tarvenix {

// The uninstallation listener's notice that file associations changed, as it
// sends it (32-bit Windows only, see UninstallChecker): each call opens the
// running uninstaller archive (context.archive_path), makes a Shell32 over
// its resources in the system's temporary directory with `library` (the
// copy removed at the uninstaller's exit through context.housekeeper) and
// calls SHChangeNotify. False with *err when the archive cannot be opened or
// the notice cannot be sent; Shell32 has logged "Can't load notify library"
// already when the library did not load. `context` must outlive the notice.
std::function<bool(std::string* err)> ShellAssociationNotice(
    const UninstallerContext& context, std::shared_ptr<NativeNotifyLibrary> library);

}  // namespace tarvenix

#endif  // RUNTIME_ASSOCIATION_NOTICE_H_
