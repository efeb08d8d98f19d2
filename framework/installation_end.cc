/*
 * Gathers the uninstaller archive's input from a successful run and writes it; if gathering fails,
 * the || skips the write and why keeps that reason.
 */
#include "framework/installation_end.h"

#include "framework/uninstaller_archive.h"

namespace tarvenix {

bool EndInstallation(const InstallData& data, std::string* err) {
  if (!data.install_success) return true;
  UninstallerArchiveInput input;
  std::string why;
  if (!MakeUninstallerArchiveInput(data, &input, &why) ||
      !WriteUninstallerArchive(input, UninstallerArchivePath(data), &why)) {
    *err = "Cannot write the uninstaller: " + why;
    return false;
  }
  return true;
}

}  // namespace tarvenix
