#ifndef COMPILER_DESCRIPTOR_RECORDS_H_
#define COMPILER_DESCRIPTOR_RECORDS_H_

#include <string>
#include <vector>

#include "compiler/installer_description.h"

namespace tarvenix {

struct EncodedRecord {
  std::string name;   // below "resources/"
  std::string bytes;  // one object stream
};

// Encodes the eleven descriptor records of the description, in this order:
// info, vars, ConsolePrefs, GUIPrefs, panelsOrder, customData, langpacks.info,
// rules, dynvariables, dynconditions, installerrequirements. Named conditions,
// dynamic conditions and installer requirements are always empty: the
// description format has no conditions.
//
// `uninstaller_contents` holds the expanded entry list of each
// <uninstaller-content>, in order (see ExpandUninstallerContents).
bool EncodeDescriptorRecords(const InstallerDescription& description,
                             const std::vector<std::vector<std::string>>& uninstaller_contents,
                             std::vector<EncodedRecord>* out, std::string* err);

}  // namespace tarvenix

#endif  // COMPILER_DESCRIPTOR_RECORDS_H_
