#ifndef PANELS_LICENCE_AGREEMENT_H_
#define PANELS_LICENCE_AGREEMENT_H_

#include <string>

#include "archive/resources.h"
#include "framework/base/logger.h"
#include "framework/files/java_preferences.h"

namespace tarvenix {

// What the licence page shows when its text resource cannot be read.
inline constexpr char kUnreadableLicenceText[] = "Error : could not load the licence text !";

// The graphical licence page without its widgets: the agreement and its
// version, read once, and the acceptance box, which is cleared at each showing
// and must be ticked to go on. Ticking it records the version in the user's
// preferences (licence_record.h); clearing it again takes nothing back.
class LicenceAgreement {
 public:
  // Reads "LicencePanel.licence" and "licenceVersion.txt" (UTF-8); each that
  // cannot be read gives its fallback text. `resources` may be null: both
  // fall back then.
  explicit LicenceAgreement(const Resources* resources);

  const std::string& text() const { return text_; }
  const std::string& version() const { return version_; }

  // Whether the box is ticked: Next is open, and leaving by Next allowed.
  bool accepted() const { return accepted_; }

  // A new showing: the box is cleared.
  void Reset() { accepted_ = false; }

  // The box changed. Ticking it merges the version into the preferences
  // store; a failing store is logged at information level ("While managing
  // licences for analytics, exception caught: ...") and the page goes on.
  void SetAccepted(bool accepted, JavaUserPreferences& preferences, Logger& logger);

 private:
  std::string text_;
  std::string version_;
  bool accepted_ = false;
};

}  // namespace tarvenix

#endif  // PANELS_LICENCE_AGREEMENT_H_
