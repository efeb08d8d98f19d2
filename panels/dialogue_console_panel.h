#ifndef PANELS_DIALOGUE_CONSOLE_PANEL_H_
#define PANELS_DIALOGUE_CONSOLE_PANEL_H_

#include <map>
#include <string>

#include "framework/install/panel_forms.h"

namespace tarvenix {

// The console form of a page whose whole work is its dialogue (welcome,
// licence, consent, finish): a properties file answers none of its questions,
// so from one the page does nothing and goes on.
class DialogueConsolePanel : public ConsolePanel {
 public:
  bool RunWithProperties(InstallData& /*data*/,
                         const std::map<std::string, std::string>& /*properties*/) override {
    return true;
  }
};

}  // namespace tarvenix

#endif  // PANELS_DIALOGUE_CONSOLE_PANEL_H_
