#ifndef FRAMEWORK_UNPACK_PACK_CATALOGUE_H_
#define FRAMEWORK_UNPACK_PACK_CATALOGUE_H_

#include <string>

#include "framework/unpack/install_data.h"

namespace tarvenix {

// Reads "packs.info" from data->resources into data->available_packs (every
// pack whose osConstraints match data->properties) and data->selected_packs
// (the available preselected ones), once: start-up only checks that the
// record is there, because decoding the file lists of a large payload takes
// longer than everything else before the first page, which does not use them.
// Does nothing when the catalogue is not pending (already read, or set
// directly). A record that cannot be read fails with "Failed to read
// resource: packs.info (<why>)" and stays pending.
bool ReadPendingPackCatalogue(InstallData* data, std::string* err);

}  // namespace tarvenix

#endif  // FRAMEWORK_UNPACK_PACK_CATALOGUE_H_
