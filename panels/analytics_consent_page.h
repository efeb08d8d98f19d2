#ifndef PANELS_ANALYTICS_CONSENT_PAGE_H_
#define PANELS_ANALYTICS_CONSENT_PAGE_H_

#include "framework/base/logger.h"
#include "framework/base/variables.h"
#include "framework/files/java_preferences.h"

namespace tarvenix {

// The graphical consent page without its widgets. The wizard builds every
// page before it shows the first, and building this one records the consent
// (analytics_consent.h) there and then: it stands even when the user quits
// before reaching the page. A failing store is logged as a warning. The
// confirmation box is cleared at each showing and must be ticked to go on.
class AnalyticsConsentPage {
 public:
  AnalyticsConsentPage(Variables& variables, JavaUserPreferences preferences, Logger& logger);

  bool confirmed() const { return confirmed_; }
  void Reset() { confirmed_ = false; }
  void SetConfirmed(bool confirmed) { confirmed_ = confirmed; }

 private:
  bool confirmed_ = false;
};

}  // namespace tarvenix

#endif  // PANELS_ANALYTICS_CONSENT_PAGE_H_
