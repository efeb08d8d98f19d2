/*
 * Takes the user through the consent dialogue from top to bottom. The question is the only place
 * that returns false, and nothing is recorded until the pause is over, so leaving there changes
 * neither the variables nor the preferences.
 */
#include "panels/qx_analytics_console_panel.h"

#include <optional>

#include "framework/console/console.h"
#include "framework/files/java_preferences.h"
#include "panels/analytics_consent.h"

namespace tarvenix {

bool QXAnalyticsConsolePanel::Run(InstallData& data, Console& console) {
  console.Print("\n" + ConsoleConsentConfirmation() + "\n\n");
  std::optional<std::string> answer = console.ReadLine("Press Enter to continue, X to exit");
  // The comparison is exact: " x" with a leading space goes on.
  if (!answer || *answer == "x" || *answer == "X") return false;

  console.Println("");
  console.Println(kAnalyticsNotice);
  console.Println("Press anything to continue");
  // Any key will do, so an ended input is as good as one.
  (void)console.WaitForByte();

  console.Println("Analytics service enabled");
  JavaUserPreferences preferences =
      JavaUserPreferences::FromProperties(data.properties, WritingFileSystem(context_));
  std::string err;
  if (!RecordAnalyticsConsent(data.variables, preferences, &err)) {
    context_.logger->Warning("Cannot record the analytics consent: " + err);
  }
  return true;
}

}  // namespace tarvenix
