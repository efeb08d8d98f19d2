#ifndef ARCHIVE_INSTALLATION_INFORMATION_H_
#define ARCHIVE_INSTALLATION_INFORMATION_H_

// The file ".installationinformation" that the unpacker leaves in the
// installation directory: one object stream with two contents,
//   1. a java.util.ArrayList of the installed Pack records
//      (archive/pack_record.h), this installation's first;
//   2. a java.util.Properties of every installer variable and its value.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/pack_record.h"

namespace tarvenix {

inline constexpr std::string_view kInstallationInformationFileName = ".installationinformation";

struct InstallationInformation {
  std::vector<PackRecord> packs;
  std::vector<std::pair<std::string, std::string>> variables;  // in stream order

  bool operator==(const InstallationInformation&) const = default;
};

// Fails on a repeated variable name.
bool EncodeInstallationInformation(const InstallationInformation& info, std::string* out,
                                   std::string* err);
bool DecodeInstallationInformation(std::string_view data, InstallationInformation* out,
                                   std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_INSTALLATION_INFORMATION_H_
