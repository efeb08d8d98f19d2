#ifndef RUNTIME_UI_STYLE_CHOICE_H_
#define RUNTIME_UI_STYLE_CHOICE_H_

#include "framework/base/logger.h"
#include "framework/base/ui_style.h"

namespace tarvenix {

// The maker's choice of look: the platform's own style, a GTK imitation
// replaced by the cross-platform style; when that cannot be applied, every
// installed style named "Nimbus". Failures are logged as passed over. A null
// `ui` (no graphical form) does nothing.
void ApplyMakerUiStyle(UiStyle* ui, Logger& logger);

}  // namespace tarvenix

#endif  // RUNTIME_UI_STYLE_CHOICE_H_
