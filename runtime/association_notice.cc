/*
 * Returns a callback that opens the archive anew on each call, so an archive that cannot be opened
 * fails that call, not the making of the callback.
 */
#include "runtime/association_notice.h"

#include <optional>

#include "archive/zip_reader.h"
#include "framework/base/temp_files.h"

namespace tarvenix {

std::function<bool(std::string* err)> ShellAssociationNotice(
    const UninstallerContext& context, std::shared_ptr<NativeNotifyLibrary> library) {
  // The callback shares ownership of the library but only refers to the context.
  return [&context, library](std::string* err) {
    std::optional<ZipReader> archive = ZipReader::Open(context.archive_path, err);
    if (!archive) return false;
    Resources resources(*archive, ResourceLocale{"eng", ""});
    Shell32 shell(resources, TemporaryDirectory(), *library, *context.housekeeper, *context.logger);
    int result = 0;
    return shell.SHChangeNotify(&result, err);
  };
}

}  // namespace tarvenix
