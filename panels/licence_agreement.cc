/*
 * Reads both texts once at construction, then turns a tick of the acceptance box into a merge of
 * the version into the preferences, where a store failure costs no more than a log line.
 */
#include "panels/licence_agreement.h"

#include "panels/licence_record.h"

namespace tarvenix {
namespace {

std::string ReadOr(const Resources* resources, const std::string& name,
                   const std::string& fallback) {
  return resources != nullptr ? resources->GetTextOr(name, fallback) : fallback;
}

}  // namespace

LicenceAgreement::LicenceAgreement(const Resources* resources)
    : text_(ReadOr(resources, "LicencePanel.licence", kUnreadableLicenceText)),
      version_(ReadOr(resources, "licenceVersion.txt", kUnreadableLicenceVersion)) {}

void LicenceAgreement::SetAccepted(bool accepted, JavaUserPreferences& preferences,
                                   Logger& logger) {
  // Set before the store is touched, so a failed write still leaves the box ticked.
  accepted_ = accepted;
  if (!accepted) return;
  std::string err;
  if (!RecordLicenceVersion(preferences, version_, &err)) {
    logger.Info("While managing licences for analytics, exception caught: " + err);
  }
}

}  // namespace tarvenix
