#ifndef FRAMEWORK_INSTALL_INSTALLER_VERIFY_H_
#define FRAMEWORK_INSTALL_INSTALLER_VERIFY_H_

#include <cstddef>
#include <string>
#include <vector>

namespace tarvenix {

// What a check of an installer file found.
struct VerifyReport {
  std::vector<std::string> failures;  // one line each, naming the entry or pack
  size_t entries = 0;                 // archive entries read through
  size_t records = 0;                 // descriptor records decoded
  size_t packs = 0;                   // packs of the catalogue checked
  bool sound() const { return failures.empty(); }
  // "N entries, N descriptor records, N packs checked: ..." in one line.
  std::string Summary() const;
};

// Checks the installer file at `path` without installing anything: every
// entry read to its end against its CRC-32 and both sizes, every descriptor
// record and message table decoded, and every pack of the catalogue matched
// against its stream (the bytes its files take, the stored copies its linked
// files read from). Goes on after a failure, so that one run lists them all.
VerifyReport VerifyInstallerFile(const std::string& path);

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_INSTALLER_VERIFY_H_
