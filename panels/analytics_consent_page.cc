/*
 * Does its work in the constructor, where a failed store becomes a log warning instead of an
 * error, so the page is still built and the variable stays set.
 */
#include "panels/analytics_consent_page.h"

#include <string>

#include "panels/analytics_consent.h"

namespace tarvenix {

AnalyticsConsentPage::AnalyticsConsentPage(Variables& variables, JavaUserPreferences preferences,
                                           Logger& logger) {
  std::string err;
  if (!RecordAnalyticsConsent(variables, preferences, &err)) {
    logger.Warning("Cannot record the analytics consent: " + err);
  }
}

}  // namespace tarvenix
