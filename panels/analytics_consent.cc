/*
 * Turns consent and usage-statistics choices into stored state: an installer variable, and string
 * entries in one per-user preferences node. Recording the consent touches both, while the
 * per-version setting goes to the node alone. Reading the variable as a setting is a separate step
 * that stores nothing, so the caller decides whether a store follows.
 */
#include "panels/analytics_consent.h"

#include "panels/licence_record.h"

namespace tarvenix {

const char kAnalyticsNotice[] =
    "BV int N.V (as data controller) collects and uses anonymous features usage statistics "
    "(directly or by BV affiliates) when you use the application for the purpose of "
    "continuously improving the application.\n"
    "You can stop the collection of your features usage statistics when you use the "
    "application at any time with effect for the future \n"
    "or update your preferences via the menu\n"
    "Help > User Preferences > General Settings";

std::string ConsoleConsentConfirmation() {
  return std::string("I have read and understood the BV Privacy Policy (") + kPrivacyPolicyAddress +
         ") and BV Terms of Use (" + kTermsOfUseAddress + ").";
}

bool RecordAnalyticsConsent(Variables& variables, JavaUserPreferences& preferences,
                            std::string* err) {
  variables.Set(kAnalyticsVariable, kAnalyticsEnabled);
  return preferences.Put(kAnalyticsPreferencesNode, kAnalyticsLicenceKey, "true", err);
}

std::optional<bool> ProductAnalyticsSetting(const std::optional<std::string>& variable) {
  // The comparison is exact and case-sensitive. An unset variable equals neither string, so it
  // ends as nullopt just as "true" does.
  if (variable == kAnalyticsEnabled) return true;
  if (variable == kAnalyticsDisabled) return false;
  return std::nullopt;
}

bool StoreProductAnalyticsSetting(JavaUserPreferences& preferences, std::string_view version,
                                  bool enabled, std::string* err) {
  const std::string version_text(version);
  return preferences.Update(
      kAnalyticsPreferencesNode,
      [&](PreferenceEntries& entries) {
        entries[kProductAnalyticsKeyPrefix + version_text] =
            enabled ? kAnalyticsEnabled : kAnalyticsDisabled;
        // Enabling leaves an existing do-not-ask entry as it was. For version 6.18.1, disabling
        // writes both isEnableTARVENIX6.18.1 and DO_NOT_ASK_ME_AGAINTARVENIX6.18.1.
        if (!enabled) entries[kDoNotAskAgainKeyPrefix + version_text] = "false";
      },
      err);
}

}  // namespace tarvenix
