/*
 * Turns the packed catalogue into the available and selected pack lists on first need. The lists
 * and the pending flag change after decoding has succeeded, so a failed call leaves them as they
 * were and can be repeated.
 */
#include "framework/unpack/pack_catalogue.h"

#include <utility>
#include <vector>

#include "framework/base/unpacker_os_match.h"

namespace tarvenix {

bool ReadPendingPackCatalogue(InstallData* data, std::string* err) {
  if (!data->pack_catalogue_pending) return true;
  const std::string name(kPackCatalogueResourceName);
  std::string bytes, why = "no installer archive";
  std::vector<PackInfoRecord> catalogue;
  if (data->resources == nullptr || !data->resources->GetBytes(name, &bytes, &why) ||
      !DecodePackCatalogue(bytes, &catalogue, &why)) {
    *err = Resources::FailedToReadMessage(name) + " (" + why + ")";
    return false;
  }
  bytes = std::string();  // the catalogue's object graph is the larger part
  data->available_packs.clear();
  data->selected_packs.clear();
  for (PackInfoRecord& pack : catalogue) {
    if (!OsConstraintsMatch(pack.pack.os_constraints, data->properties)) continue;
    // Must copy before the next line, which moves the record's contents away.
    if (pack.pack.preselected) data->selected_packs.push_back(pack.pack);
    data->available_packs.push_back(std::move(pack));
  }
  data->pack_catalogue_pending = false;
  return true;
}

}  // namespace tarvenix
