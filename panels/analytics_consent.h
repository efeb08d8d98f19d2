#ifndef PANELS_ANALYTICS_CONSENT_H_
#define PANELS_ANALYTICS_CONSENT_H_

// The usage-statistics setting as the installer leaves it for the installed
// product: the installer variable the pages share, and the keys of the
// per-user preferences node kAnalyticsPreferencesNode (licence_record.h):
//
//   TARVENIXANALYTICSLICENCE            "true" once the consent page was passed
//   isEnableTARVENIX<version>           "ENABLED" or "DISABLED"
//   DO_NOT_ASK_ME_AGAINTARVENIX<version> "false", stored with "DISABLED"

#include <optional>
#include <string>
#include <string_view>

#include "framework/base/variables.h"
#include "framework/files/java_preferences.h"

namespace tarvenix {

inline constexpr char kAnalyticsVariable[] = "AnalyticsCheckboxEnabled";
inline constexpr char kAnalyticsEnabled[] = "ENABLED";
inline constexpr char kAnalyticsDisabled[] = "DISABLED";
inline constexpr char kAnalyticsLicenceKey[] = "TARVENIXANALYTICSLICENCE";
inline constexpr char kProductAnalyticsKeyPrefix[] = "isEnableTARVENIX";
inline constexpr char kDoNotAskAgainKeyPrefix[] = "DO_NOT_ASK_ME_AGAINTARVENIX";

// The pages the consent texts point to.
inline constexpr char kPrivacyPolicyAddress[] = "https://www.brevalon.example/legal/privacy";
inline constexpr char kTermsOfUseAddress[] = "https://www.brevalon.example/legal/terms-of-use";
inline constexpr char kDataCollectionNoticeAddress[] =
    "https://www.brevalon.example/legal/data-collection-notice";

// The graphical page's confirmation: the lead text, then the terms link.
inline constexpr char kConsentLead[] = "I have read and understood the ";
inline constexpr char kTermsLinkText[] = "BV Terms of Use.";
inline constexpr char kNoticeLinkText[] = "Data collection information notice";

// The notice on what is collected and how to stop it (four lines; the second
// ends with a blank).
extern const char kAnalyticsNotice[];

// The console's confirmation sentence, with both addresses.
std::string ConsoleConsentConfirmation();

// Records the consent: the variable becomes "ENABLED" and true is stored
// under TARVENIXANALYTICSLICENCE. The variable is set even when the store
// fails (false with *err).
bool RecordAnalyticsConsent(Variables& variables, JavaUserPreferences& preferences,
                            std::string* err);

// What the finish page's console form makes of the variable: true for
// "ENABLED", false for "DISABLED", nothing for any other value (its default
// "true" included), which stores nothing.
std::optional<bool> ProductAnalyticsSetting(const std::optional<std::string>& variable);

// Stores the setting for product version `version`: enabled gives
// isEnableTARVENIX<version> = "ENABLED"; disabled gives "DISABLED" there and
// "false" under DO_NOT_ASK_ME_AGAINTARVENIX<version>, both in one write.
bool StoreProductAnalyticsSetting(JavaUserPreferences& preferences, std::string_view version,
                                  bool enabled, std::string* err);

}  // namespace tarvenix

#endif  // PANELS_ANALYTICS_CONSENT_H_
